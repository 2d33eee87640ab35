// The module-information service and its registration at start-up.
#pragma once

#include <string>

#include "BaseInterfaces.h"
#include "uInterfaces.h"

// Has no state: every lookup of IModuleInfoAccessor makes a new one, and each
// question asks the system afresh.
class TModuleInfoAccessor : public TInterfacedObject2, public IModuleInfoAccessor {
public:
  static const TInterfacedObject2Class& ClassInfo();
  const TClass& ClassType() const override;

  std::wstring Name(bool AShort) override;
  std::wstring PlatformBit() override;
  std::wstring Platform(bool AShort) override;
  std::wstring Version() override;
  std::wstring VersionName() override;
};

// Registers TModuleInfoAccessor under IModuleInfoAccessor.
void uModuleInfoImpl_Initialization();
