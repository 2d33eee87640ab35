/* A library for the test that plants it beside a copy of the program under a
   system library's name: loading it leaves "<its path>.loaded" behind, so the
   test sees whether the program took it instead of the system's own. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE aInstance, DWORD aReason, LPVOID aReserved) {
  (void)aReserved;
  if (aReason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameW(aInstance, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      lstrcpyW(path + length, L".loaded");
      /* Plain C, linking nothing of the program's: a library planted under a
         system library's name must not start the platform's units in its
         loader call, so the one handle is closed by hand, at once. */
      HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
  return TRUE;
}
