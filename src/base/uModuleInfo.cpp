#include "uModuleInfo.h"

#include "SysUtils.h"
#include "uVersionInfo.h"

std::wstring ModuleName(bool aShort) {
  std::wstring name = FullModuleFileName(CurrentModule());
  // Read at once: the query cleared the last error before asking, so anything
  // set now is the system's answer to it.
  if (DWORD code = GetLastError(); code != ERROR_SUCCESS) RaiseLastOSError(code);
  return aShort ? ChangeFileExt(ExtractFileName(name), L"") : name;
}

std::wstring ModuleVersion() { return ModuleVersionInfo()->FileVersion(); }
