#include "LibrarySearch.h"

#include <windows.h>

void LimitLibrarySearchToSystemFolder() {
  // Bound by name: a static import of it would stop the program from loading
  // on the systems that lack it.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  auto setDefaultDllDirectories = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}
