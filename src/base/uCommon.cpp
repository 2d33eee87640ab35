#include "uCommon.h"

TGetLongPathName GetLongPathNameProc = nullptr;

void uCommon_Initialization() {
  // Bound by name: the function is optional on the oldest systems the program
  // supports, and its absence must not stop the program from loading.
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
    GetLongPathNameProc = reinterpret_cast<TGetLongPathName>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetLongPathNameW")));
}

void uCommon_Finalization() { GetLongPathNameProc = nullptr; }
