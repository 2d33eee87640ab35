#include "FileIdentity.h"

#include <cstring>
#include <string>

#include "Handles.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The extended-length path by which the system knows the open object; empty
// when it cannot tell.
std::wstring FinalPath(HANDLE aHandle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(aHandle, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    const bool fits = length < path.size();
    path.resize(length);  // when it did not fit: the size needed, its terminating zero included
    if (fits) return path;
  }
}

}  // namespace

bool TFileIdentity::operator==(const TFileIdentity& aOther) const {
  return Volume == aOther.Volume && std::memcmp(File.Identifier, aOther.File.Identifier, sizeof(File.Identifier)) == 0;
}

TFileIdentity ListedIdentity(DWORD aVolume, LONGLONG aFileId) {
  TFileIdentity identity;
  identity.Volume = aVolume;
  std::memcpy(identity.File.Identifier, &aFileId, sizeof(aFileId));
  return identity;
}

std::optional<TFileIdentity> IndexIdentityOf(HANDLE aHandle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(aHandle, &information)) return std::nullopt;
  const ULONGLONG index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return ListedIdentity(information.dwVolumeSerialNumber, static_cast<LONGLONG>(index));
}

// The serial always comes from the volume's information, whichever form the
// id comes in, so that both forms compare.
std::optional<TFileIdentity> IdentityOf(HANDLE aHandle) {
  std::optional<TFileIdentity> identity = IndexIdentityOf(aHandle);
  FILE_ID_INFO id{};
  if (identity && GetFileInformationByHandleEx(aHandle, FileIdInfo, &id, sizeof(id))) identity->File = id.FileId;
  return identity;
}

std::optional<TFileIdentity> IdentityOfPath(const std::wstring& aPath) {
  TOwnedKernelHandle handle(CreateFileW(aPath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::nullopt;
  return IdentityOf(handle.Get());
}

bool IsAtOrBelow(HANDLE aEntry, const TFileIdentity& aFolder) {
  if (IdentityOf(aEntry) == aFolder) return true;
  // The way down to the object as the system resolved it when it was opened:
  // no short names, no links, no trailing dots. Each folder on it is opened
  // by that name without following a link, and compared by identity; one
  // that cannot be opened is not the folder, which can.
  std::wstring path = FinalPath(aEntry);
  for (size_t end = path.rfind(L'\\'); end != std::wstring::npos && end > 3; end = path.rfind(L'\\', end - 1)) {
    const std::wstring above = path.substr(0, end + (path[end - 1] == L':' ? 1 : 0));  // "\\?\C:\" keeps its "\"
    TOwnedKernelHandle folder(CreateFileW(above.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (folder && IdentityOf(folder.Get()) == aFolder) return true;
    if (path[end - 1] == L':') break;
  }
  return false;
}
