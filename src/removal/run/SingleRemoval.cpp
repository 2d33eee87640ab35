#include "run/SingleRemoval.h"

#include <windows.h>

#include <sddl.h>

#include "OpenInFolder.h"
#include "SysUtils.h"

namespace {

// Full control for the system and the administrators, nothing for anyone
// else, and nothing inherited from the Windows folder (whose list lets every
// user read what it holds).
constexpr wchar_t kLockAccess[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)";

std::wstring WindowsFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) RaiseLastOSError(length == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW);
  return ExcludeTrailingPathDelimiter(std::wstring(folder, length));
}

}  // namespace

std::wstring RemovalLockPath() { return WindowsFolder() + L"\\" + kRemovalLockName; }

TSingleRemoval::TSingleRemoval() {
  const std::wstring folderPath = WindowsFolder();
  TOwnedKernelHandle folder(CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) RaiseLastOSError(GetLastError());
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kLockAccess, SDDL_REVISION_1, &descriptor, nullptr))
    RaiseLastOSError(GetLastError());
  TOwnedLocalMemory descriptorOwner(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  // No sharing: a second open fails while this run holds it. A link in the
  // file's place is opened itself, and refused below.
  TOwnedKernelHandle lock(CreateFileW(RemovalLockPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, &attributes,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!lock) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return;  // another run holds it
    RaiseLastOSError(error);
  }
  if (!IsPlainEntry(folder.Get(), lock.Get(), kRemovalLockName))
    RaiseLastOSError(ERROR_CANT_ACCESS_FILE);  // something other than a plain file stands in its place
  FLock = std::move(lock);
}
