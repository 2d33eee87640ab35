// The known-folder provider's interface: a shell folder identifier in, a
// folder path ending in "\" out.
#pragma once

#include <string>

#include "Objects.h"

// The library's own folder identifier beside the shell's CSIDL_ values: the
// temporary-files folder.
inline constexpr int CSIDL_BASE_TEMPORARY = 80;

struct IBaseFolders : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{FAD77708-C753-4B09-8B59-EB0D8F633F91}");
  // The folder aCSIDL names (a CSIDL_ value or CSIDL_BASE_TEMPORARY); with
  // AForceFolder the shell creates a shell folder that does not exist yet.
  virtual std::wstring GetFolder(int ACSIDL, bool AForceFolder) = 0;
};
