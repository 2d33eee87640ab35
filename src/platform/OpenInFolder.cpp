#include "OpenInFolder.h"

#include <winternl.h>

namespace {

// STATUS_OPLOCK_BREAK_IN_PROGRESS, a success code.
constexpr NTSTATUS kOplockBreakInProgress = 0x00000108;
// STATUS_NAME_TOO_LONG.
constexpr NTSTATUS kNameTooLong = static_cast<NTSTATUS>(0xC0000106);

TOwnedKernelHandle OpenWithOptions(HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess, DWORD aShare,
                                   TOpenDisposition aDisposition, bool aDirectory, ULONG aMoreOptions,
                                   PSECURITY_DESCRIPTOR aSecurity, NTSTATUS& aResult, DWORD& aError) {
  // A counted name holds at most 32,767 characters; a longer one would be cut
  // to what its length wraps to, another name.
  if (aName.size() > kLongestName) {
    aResult = kNameTooLong;
    aError = ERROR_FILENAME_EXCED_RANGE;
    return {};
  }
  UNICODE_STRING name;
  name.Buffer = const_cast<wchar_t*>(aName.data());
  name.Length = static_cast<USHORT>(aName.size() * sizeof(wchar_t));
  name.MaximumLength = name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, aFolder, aSecurity);
  IO_STATUS_BLOCK status{};
  HANDLE handle = nullptr;
  const ULONG options = (aDirectory ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE) | FILE_OPEN_REPARSE_POINT |
                        FILE_SYNCHRONOUS_IO_NONALERT | aMoreOptions;
  aResult = NtCreateFile(&handle, aAccess | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, aShare,
                         aDisposition, options, nullptr, 0);
  aError = aResult >= 0 ? ERROR_SUCCESS : RtlNtStatusToDosError(aResult);
  return TOwnedKernelHandle(aResult >= 0 ? handle : nullptr);
}

}  // namespace

TOwnedKernelHandle OpenInFolder(HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess, DWORD aShare,
                                TOpenDisposition aDisposition, bool aDirectory, DWORD& aError,
                                PSECURITY_DESCRIPTOR aSecurity) {
  NTSTATUS result = 0;
  return OpenWithOptions(aFolder, aName, aAccess, aShare, aDisposition, aDirectory, 0, aSecurity, result, aError);
}

TOwnedKernelHandle OpenInFolderWithoutWaiting(HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess,
                                              DWORD aShare, TOpenDisposition aDisposition, bool aDirectory,
                                              DWORD& aError, PSECURITY_DESCRIPTOR aSecurity) {
  // FILE_COMPLETE_IF_OPLOCKED returns the handle at once, with a success code
  // of its own, while the lock's owner is still asked to let go; what is done
  // through such a handle may wait for that owner all the same, so the handle
  // is closed (which never waits) and the entry counts as held.
  NTSTATUS result = 0;
  TOwnedKernelHandle handle = OpenWithOptions(aFolder, aName, aAccess, aShare, aDisposition, aDirectory,
                                              FILE_COMPLETE_IF_OPLOCKED, aSecurity, result, aError);
  if (handle && result == kOplockBreakInProgress) {
    handle.Reset();
    aError = kErrorOplockBreakInProgress;
  }
  return handle;
}

std::wstring FinalPathOf(HANDLE aHandle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(aHandle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);  // the size needed, its terminating zero included
  }
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

bool IsPlainEntry(HANDLE aFolder, HANDLE aEntry, std::wstring_view aName) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandleEx(aEntry, FileAttributeTagInfo, &tag, sizeof(tag)) ||
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !GetFileInformationByHandle(aEntry, &information))
    return false;
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && information.nNumberOfLinks != 1) return false;
  return IsNamedInFolder(aFolder, aEntry, aName);
}

bool IsNamedInFolder(HANDLE aFolder, HANDLE aEntry, std::wstring_view aName) {
  const std::wstring folder = FinalPathOf(aFolder), entry = FinalPathOf(aEntry);
  if (folder.empty() || entry.empty()) return false;
  std::wstring expected = folder;
  if (expected.back() != L'\\') expected += L'\\';
  expected += aName;
  return CompareStringOrdinal(entry.c_str(), -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL;
}
