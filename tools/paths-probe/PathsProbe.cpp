// Writes, one to a line in UTF-8, to the file named by its argument: its own
// full path, its bare name and its folder as the program-path routines see
// them, the reported Windows version as "major.minor platform", and 1 or 0 for
// IsVistaOrLater. Exits with 2 when the report cannot be written.
#include <windows.h>

#include <string>

#include "ProgramPaths.h"
#include "SysUtils.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  OSVERSIONINFOW version;
  GetOSVersionInfo(version);
  std::wstring report = GetProgramName(false) + L"\n" + GetProgramName(true) + L"\n" + GetProgramPath() + L"\n" +
                        std::to_wstring(version.dwMajorVersion) + L"." + std::to_wstring(version.dwMinorVersion) +
                        L" " + std::to_wstring(version.dwPlatformId) + L"\n" + (IsVistaOrLater() ? L"1" : L"0") + L"\n";
  try {
    SaveBytesToFile(argv[1], ToNarrow(report));
  } catch (const Exception&) {
    return 2;
  }
  return 0;
}
