// Starts the units of the base library and those below it, as the program
// starts them, looks the module-information service up as any caller would,
// and writes its answers to the file named by the first argument: UTF-8, one
// "question=answer" line each. A failure is written as "error=<message>" and
// ends with exit code 1.
#include <string>
#include <vector>

#include "BaseInterfaces.h"
#include "BaseUnits.h"
#include "PlatformUnits.h"
#include "SysUtils.h"
#include "uInterfaces.h"
#include "uModuleInfoImpl.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring answers;
  int exitCode = 0;
  try {
    const std::vector<TUnit> list = JoinUnits({PlatformUnits(), BaseUnits()});
    TUnitsRun units(list);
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
