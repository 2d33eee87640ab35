#include "OutsideProductFolder.h"

#include <windows.h>

#include "Handles.h"
#include "Leftovers.h"
#include "LongPaths.h"
#include "ProductRemoval.h"
#include "SysUtils.h"

namespace {

// The path the system resolves aPath to, in the extended-length form, taken
// from an open handle; for a path that does not exist, that of the nearest
// folder above it that does. Empty when none can be opened.
std::wstring ResolvedPath(const std::wstring& aPath) {
  std::wstring path = ExcludeTrailingPathDelimiter(ExtendedLengthPath(aPath));
  for (;;) {
    TOwnedKernelHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle) {
      std::wstring resolved(32768, L'\0');
      const DWORD length = GetFinalPathNameByHandleW(handle.Get(), resolved.data(),
                                                     static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
      if (length == 0 || length >= resolved.size()) return {};
      resolved.resize(length);
      return resolved;
    }
    const std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
    if (parent.size() >= path.size() || parent.empty() || parent.back() == L':') return {};
    path = parent;
  }
}

}  // namespace

bool LiesInProductFolder(const std::wstring& aPath) {
  std::wstring folder;
  try {
    folder = ResolvedPath(ProductFolder());
  } catch (const Exception&) {
    return false;  // no Program Files folder: the removal fails before it touches anything
  }
  if (folder.empty() || !DirectoryExists(folder)) return false;
  const std::wstring path = ResolvedPath(aPath);
  return !path.empty() && LiesAtOrBelow(path, folder);
}

void LeaveProductFolder() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::wstring current(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, current.data());
  if (length == 0 || length >= needed) return;
  current.resize(length);
  if (!LiesInProductFolder(current)) return;
  wchar_t system[MAX_PATH + 1] = {};
  if (GetSystemDirectoryW(system, MAX_PATH + 1)) SetCurrentDirectoryW(system);
}
