#include "LibrarySearch.h"

#include <windows.h>

#include <string>

void LimitLibrarySearchToSystemFolder() {
  // Bound by name: a static import of it would stop the program from loading
  // on the systems that lack it.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  auto setDefaultDllDirectories = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

TSystemLibrary::TSystemLibrary(const wchar_t* aFileName) {
  // By its full path: a library of the same name that is loaded already (one
  // that some other library imported from elsewhere) is not taken for it.
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(path.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  path.resize(length);
  path += L"\\";
  path += aFileName;
  FModule.Reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  // A system that does not know the flag: what the library imports is then
  // looked for in its own folder first.
  if (!FModule && GetLastError() == ERROR_INVALID_PARAMETER)
    FModule.Reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* TSystemLibrary::Address(const char* aName) const {
  return FModule ? reinterpret_cast<void*>(GetProcAddress(FModule.Get(), aName)) : nullptr;
}
