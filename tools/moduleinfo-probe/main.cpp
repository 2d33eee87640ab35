// Starts the units the module-information service needs, looks the service up
// as any caller would, and writes its answers to the file named by the first
// argument: UTF-8, one "question=answer" line each. A failure is written as
// "error=<message>" and ends with exit code 1.
#include <string>

#include "BaseInterfaces.h"
#include "PlatformUnits.h"
#include "SysUtils.h"
#include "Units.h"
#include "uInterfaces.h"
#include "uModuleInfoImpl.h"

namespace {
const TUnit kUnits[] = {
    {"SysUtils", SysUtils_Initialization, nullptr},
    {"BaseInterfaces", BaseInterfaces_Initialization, BaseInterfaces_Finalization},
    {"uModuleInfoImpl", uModuleInfoImpl_Initialization, uModuleInfoImpl_Finalization},
};
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring answers;
  int exitCode = 0;
  try {
    TUnitsRun units(kUnits);
    TInterfaceRef<IModuleInfoAccessor> info = InterfaceCast<IModuleInfoAccessor>(
        TRegisteredInterfaces::Default().GetInterfaceImplementer(IModuleInfoAccessor::IID));
    answers += L"Name(true)=" + info->Name(true) + L"\r\n";
    answers += L"Name(false)=" + info->Name(false) + L"\r\n";
    answers += L"PlatformBit=" + info->PlatformBit() + L"\r\n";
    answers += L"Version=" + info->Version() + L"\r\n";
  } catch (const Exception& e) {
    answers += L"error=" + e.Message() + L"\r\n";
    exitCode = 1;
  }
  try {
    SaveBytesToFile(argv[1], ToNarrow(answers));
  } catch (const Exception&) {
    return 3;
  }
  return exitCode;
}
