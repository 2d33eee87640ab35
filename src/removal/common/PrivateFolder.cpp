#include "common/PrivateFolder.h"

#include <windows.h>
#include <sddl.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "BaseLogFile.h"
#include "BoundedCall.h"
#include "FileIdentity.h"
#include "FolderEntries.h"
#include "LongPaths.h"
#include "LibrarySearch.h"
#include "OpenInFolder.h"
#include "SysUtils.h"
#include "common/RemovalOutcome.h"
#include "common/RunLog.h"

namespace {

// Names are drawn anew when one exists already; this many clashes mean that
// something plants folders there, and the run does without the folder.
constexpr int kFolderNameAttempts = 10;

// The system's random source, bound at run time from the system folder like
// every library outside the system's own set (LibrarySearch.h).
using TGenRandom = LONG(WINAPI*)(void* aAlgorithm, PUCHAR aBuffer, ULONG aSize, ULONG aFlags);
constexpr ULONG kUseSystemPreferredRng = 0x00000002;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG

// 32 hexadecimal digits from the system's random source: a name that nobody
// can guess before the folder exists.
std::wstring RandomName() {
  static const TSystemLibrary library(L"bcrypt.dll");
  TGenRandom genRandom = nullptr;
  library.Bind(genRandom, "BCryptGenRandom");
  uint8_t bytes[16] = {};
  if (!genRandom || genRandom(nullptr, bytes, sizeof(bytes), kUseSystemPreferredRng) < 0)
    RaiseLastOSError(ERROR_GEN_FAILURE);
  const wchar_t* digits = L"0123456789abcdef";
  std::wstring name;
  for (uint8_t byte : bytes) {
    name += digits[byte >> 4];
    name += digits[byte & 15];
  }
  return name;
}

// The rights the run keeps on the folder: entries are renamed into it, and
// an empty one is removed through the same handle.
constexpr ACCESS_MASK kFolderAccess = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE | FILE_LIST_DIRECTORY |
                                      FILE_READ_ATTRIBUTES | DELETE;

// Made with its access list in the one call that creates it, so there is no
// moment in which the folder carries what its parent passes on; the handle
// of that call is the one the run keeps. aPath receives its path.
TOwnedKernelHandle MakeFolderBeside(const std::wstring& aProductFolder, std::wstring& aPath) {
  TOwnedLocalMemory descriptor;
  try {
    descriptor = PrivateFolderSecurity(true);
  } catch (const EOSError&) {
    descriptor = PrivateFolderSecurity(false);  // a system without integrity labels
  }
  const std::wstring product = ExcludeTrailingPathDelimiter(aProductFolder);
  const std::wstring parentPath = ExtractFilePath(product);
  const TOwnedKernelHandle parent(CreateFileW(parentPath.c_str(), FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent) RaiseLastOSError(GetLastError());
  const std::wstring name = ExtractFileName(product) + L"-removal-";
  for (int attempt = 0; attempt < kFolderNameAttempts; ++attempt) {
    const std::wstring folderName = name + RandomName();
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle folder = OpenInFolder(parent.Get(), folderName, kFolderAccess,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, odCreate, true,
                                             error, descriptor.Get());
    if (folder) {
      aPath = parentPath + folderName;
      return folder;
    }
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) RaiseLastOSError(error);
  }
  RaiseLastOSError(ERROR_ALREADY_EXISTS);
}

}  // namespace

// No entry for the user who runs the program: an administrator's removal
// started from an ordinary desktop runs elevated, and that user's programs,
// which do not run elevated, must not reach what the run leaves here.
TOwnedLocalMemory PrivateFolderSecurity(bool aWithLabel) {
  const wchar_t* sddl = aWithLabel ? L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)S:(ML;OICI;NW;;;HI)"
                                   : L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  TOwnedLocalMemory descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          sddl, SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put()), nullptr))
    RaiseLastOSError(GetLastError());
  return descriptor;
}

TPrivateFolder::TPrivateFolder(std::wstring aProductFolder) : FProductFolder(std::move(aProductFolder)) {}

namespace {

// Renames what aEntry holds (opened with DELETE) to aName below aRoot (null:
// aName is a full path of the object manager's form), within the bound.
DWORD RenameOpened(HANDLE aEntry, HANDLE aRoot, const std::wstring& aName) {
  // Owned by the call, which may outlive this function when the system holds it up.
  auto rename = std::make_shared<std::vector<uint64_t>>(
      (offsetof(FILE_RENAME_INFO, FileName) + (aName.size() + 1) * sizeof(wchar_t)) / sizeof(uint64_t) + 1);
  auto* information = reinterpret_cast<FILE_RENAME_INFO*>(rename->data());
  information->ReplaceIfExists = FALSE;
  information->RootDirectory = aRoot;
  information->FileNameLength = static_cast<DWORD>(aName.size() * sizeof(wchar_t));
  std::memcpy(information->FileName, aName.c_str(), (aName.size() + 1) * sizeof(wchar_t));
  const ULONG size = static_cast<ULONG>(rename->size() * sizeof(uint64_t));
  // The system's own call, which SetFileInformationByHandle makes on Windows:
  // Wine's SetFileInformationByHandle takes the name for a path of the
  // current folder and refuses it beside a root.
  return CallWithinLimit([aEntry, rename, size] {
    IO_STATUS_BLOCK status{};
    const NTSTATUS result = NtSetInformationFile(aEntry, &status, rename->data(), size, FileRenameInformation);
    return result >= 0 ? static_cast<DWORD>(ERROR_SUCCESS) : RtlNtStatusToDosError(result);
  });
}

}  // namespace

// A plain rename (no copy): it stays on the volume, keeps the file's identity
// (a program still holding it holds it there), and fails rather than replace.
// Each part gets a number before its name, so that two held files of the same
// name from different folders never meet.
//
// Windows renames the object the handle holds, wherever its name leads by
// now. Wine renames whatever the name the handle was opened by leads to now,
// so what arrived is checked to be what was opened; anything else stays in
// the private folder, reported and never scheduled.
std::wstring TPrivateFolder::MoveIn(HANDLE aEntry, const std::wstring& aPath, DWORD& aError) {
  aError = 0;
  if (!FFolder) {
    try {
      FFolder = MakeFolderBeside(FProductFolder, FPath);
    } catch (const EOSError& e) {
      aError = e.ErrorCode();
      return {};
    }
  }
  const std::optional<TFileIdentity> opened = IdentityOf(aEntry);
  if (!opened) {
    aError = GetLastError();
    return {};
  }
  const std::wstring name = std::to_wstring(++FMoved) + L"-" + ExtractFileName(ExcludeTrailingPathDelimiter(aPath));
  aError = RenameOpened(aEntry, FFolder.Get(), name);
  if (aError != ERROR_SUCCESS) return {};
  DWORD error = ERROR_SUCCESS;
  const TOwnedKernelHandle arrived =
      OpenInFolder(FFolder.Get(), name, DELETE | FILE_READ_ATTRIBUTES,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, odOpen, false, error);
  if (arrived && IdentityOf(arrived.Get()) == opened) return FPath + L"\\" + name;
  // Something else arrived. It stays where it is, behind the folder's access
  // list, and is not scheduled: a rename back by its path could meet a second
  // swap and send it anywhere.
  LogStep(llError, L"Restart",
          OrdinaryPath(aPath) + L": what arrived in the private folder as " + OrdinaryPath(FPath + L"\\" + name) +
              L" is not the entry the run opened (a folder on its path was swapped meanwhile); it stays there and is"
              L" not scheduled for the restart");
  aError = kEntryChangedError;
  return {};
}

DWORD TPrivateFolder::ScheduleForRestart() {
  if (FPath.empty()) return 0;
  // A folder that took nothing in (its first move failed) goes now, through
  // the handle made with it.
  TDeleteForm form;
  if (DeleteOpenedFolder(FFolder.Get(), form) == ERROR_SUCCESS) {
    FFolder.Reset();
    FPath.clear();
    return 0;
  }
  const TOpenFolder way = WhoMayChangeWayTo(FPath);
  if (way.Open()) {
    LogStep(llError, L"Restart",
            OrdinaryPath(FPath) + L"\\: the run's private folder is not scheduled for deletion: " + way.Who +
                L" may change the folder " + OrdinaryPath(way.Folder) +
                L", so by the restart the path may lead elsewhere; it stays with what it holds");
    return ERROR_ACCESS_DENIED;
  }
  const DWORD error = ScheduleAtRestart(FPath, true);
  if (IsEntryGone(error)) return 0;  // someone else took it away, with what it held
  if (error == 0)
    LogStep(llInfo, L"Restart", OrdinaryPath(FPath) + L"\\: the run's private folder, deleted with what it holds"
                                                     L" at the next restart");
  else
    LogStep(llWarning, L"Restart", OrdinaryPath(FPath) + L"\\: the run's private folder cannot be scheduled for"
                                                        L" deletion (" + SystemErrorText(error) + L")");
  return error;
}
