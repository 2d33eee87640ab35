/*
 * Answers questions about the running module by passing them on to the module and system queries,
 * keeping nothing between calls. Initialization must run before the service is looked up by its
 * identifier.
 */
#include "uModuleInfoImpl.h"

#include "SysUtils.h"
#include "uModuleInfo.h"
#include "uModuleInfoImplWin.h"

const TInterfacedObject2Class& TModuleInfoAccessor::ClassInfo() {
  // Built on the first call and kept until the program ends, so the reference given to the
  // registry stays valid.
  static const TClassOf<TModuleInfoAccessor> info(L"TModuleInfoAccessor", &TInterfacedObject2::ClassInfo(),
                                                  {InterfaceEntry<TModuleInfoAccessor, IModuleInfoAccessor>()});
  return info;
}

const TClass& TModuleInfoAccessor::ClassType() const { return ClassInfo(); }

std::wstring TModuleInfoAccessor::Name(bool AShort) { return ModuleName(AShort); }

// A fixed answer: the family the library was made for, whatever this build is.
std::wstring TModuleInfoAccessor::PlatformBit() { return L"i386"; }

std::wstring TModuleInfoAccessor::Platform(bool AShort) {
  std::wstring name = OSKindName(GetOSKind());
  if (!AShort) return name;
  // "Windows 7" becomes " (W)".
  return Format(L" (%s)", {std::wstring_view(name).substr(0, 1)});
}

std::wstring TModuleInfoAccessor::Version() { return ModuleVersion(); }

std::wstring TModuleInfoAccessor::VersionName() { return Version(); }

void uModuleInfoImpl_Initialization() {
  TRegisteredInterfaces::Default().Register(IModuleInfoAccessor::IID, TModuleInfoAccessor::ClassInfo());
}
