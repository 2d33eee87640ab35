// The service interfaces of the library that are looked up by identifier.
#pragma once

#include <string>

#include "Objects.h"

// Describes the running module and the system it runs on.
struct IModuleInfoAccessor : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{0411EADE-863E-4637-806D-C4A89758F394}");
  // The module's full file name; with AShort the bare name without extension.
  virtual std::wstring Name(bool AShort) = 0;
  // The processor family the module was built for.
  virtual std::wstring PlatformBit() = 0;
  // The system's display name; with AShort " (X)" with its first letter.
  virtual std::wstring Platform(bool AShort) = 0;
  // The module's file version text.
  virtual std::wstring Version() = 0;
  virtual std::wstring VersionName() = 0;
};
