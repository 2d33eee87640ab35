#include "FileObjects.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <utility>
#include <vector>

#include "BaseFolders.h"
#include "ComObj.h"
#include "Handles.h"
#include "Retry.h"
#include "SysUtils.h"
#include "uSetup.h"
#include "uVersionInfo.h"

namespace {

// A file held by another process (a service letting go of its executable)
// usually frees it within a few seconds.
constexpr TRetryLimits DeleteRetries{30, 100, false};
// A copy pauses after its last failure too, as it always has.
int CopyAttempts = 400;
constexpr DWORD CopyPauseMs = 100;

// Any failure but ERROR_INVALID_FUNCTION and ERROR_FILE_NOT_FOUND (and
// success): those come from nothing that waiting could change.
bool WaitingMayClear(DWORD aErrorCode) { return aErrorCode > ERROR_FILE_NOT_FOUND; }

// The fixed part of the file's version resource; false when there is none.
bool ReadFixedVersion(const std::wstring& aFileName, VS_FIXEDFILEINFO& aInfo) {
  const TVersionInfo info(aFileName);
  const VS_FIXEDFILEINFO* fixed = info.FixedFileInfo();
  if (!fixed) return false;
  aInfo = *fixed;
  return true;
}

std::wstring ProgramsFolder() { return IncludeTrailingPathDelimiter(GetFolder(CSIDL_PROGRAMS, false)); }

// Whether aTarget names a folder below the Programs folder aPrograms: a full
// path from the shell, at least one name in aTarget, and no name that is
// only dots and spaces ("." and ".." above all, which the system resolves
// upwards) or holds a colon (a drive or a stream).
bool IsBelowPrograms(const std::wstring& aPrograms, const std::wstring& aTarget) {
  const bool fullPath = aPrograms.size() >= 3 && ((aPrograms[1] == L':' && aPrograms[2] == L'\\') ||
                                                 aPrograms.starts_with(L"\\\\"));
  if (!fullPath) return false;
  bool named = false;
  for (size_t start = 0; start <= aTarget.size();) {
    size_t end = aTarget.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = aTarget.size();
    const std::wstring_view name = std::wstring_view(aTarget).substr(start, end - start);
    if (!name.empty()) {
      if (name.find_first_not_of(L". ") == std::wstring_view::npos || name.find(L':') != std::wstring_view::npos)
        return false;
      named = true;
    }
    start = end + 1;
  }
  return named;
}

std::wstring FolderLink(const std::wstring& aFolder, const std::wstring& aTarget) {
  return ProgramsFolder() + aFolder + L"\\" + aTarget + L".lnk";
}

}  // namespace

bool TFile::Exist() const { return FileExistsFollowingLinks(FName); }

bool TFile::GetReadOnly() const {
  if (!Exist()) return false;
  DWORD attributes = GetFileAttributesW(FName.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void TFile::SetReadOnly(bool Value) {
  if (!Exist()) return;
  DWORD attributes = GetFileAttributesW(FName.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  attributes = Value ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  SetFileAttributesW(FName.c_str(), attributes);
}

DWORD TFile::Version() const {
  VS_FIXEDFILEINFO info{};
  return ReadFixedVersion(FName, info) ? info.dwFileVersionLS : 0;
}

std::wstring TFile::VersionStr() const {
  VS_FIXEDFILEINFO info{};
  if (!ReadFixedVersion(FName, info)) return L"0.0.0.0";
  return Format(L"%d.%d.%d.%d", {HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                                 HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS)});
}

void TFile::Delete() {
  if (!Exist()) return;
  // Once the file is gone every further attempt fails with file-not-found, so
  // the loop always spends its failures; a file that goes early only shortens
  // the pauses to the ones already taken.
  DWORD lastError = ERROR_SUCCESS;
  Retry(DeleteRetries, [&] {
    if (DeleteFileW(FName.c_str())) {
      lastError = ERROR_SUCCESS;
      return aoRepeat;
    }
    lastError = GetLastError();
    return aoFailedMayPass;
  });
  if (WaitingMayClear(lastError) && Exist()) RaiseLastOSError(lastError);
}

void TFile::RaiseNotExist() const {
  // Joined, not formatted: the message is no template, and a translation
  // holding "%" must not turn a missing file into a formatting error.
  throw Exception(rs_err_FileNotExist.str() + L"\r\n" + FName);
}

void TFile::CopyTo(TFile& Target) {
  if (!Exist()) RaiseNotExist();
  CopyFileTo(Target);
}

void TFile::CopyFileTo(TFile& aTarget) {
  if (!Exist()) RaiseNotExist();
  aTarget.SetReadOnly(false);
  ForceDirectories(ExtractFilePath(aTarget.Name()));
  DWORD lastError = ERROR_SUCCESS;
  const bool copied = Retry({CopyAttempts, CopyPauseMs, true}, [&] {
    if (CopyFileW(FName.c_str(), aTarget.Name().c_str(), FALSE)) return aoDone;
    lastError = GetLastError();
    // A target held by a running program may be freed shortly; the codes
    // below 3 do not come from a held file, and are tried again at once.
    return WaitingMayClear(lastError) ? aoFailedMayPass : aoFailed;
  });
  if (!copied) RaiseLastOSError(lastError);
}

int SetCopyAttempts(int aAttempts) { return std::exchange(CopyAttempts, aAttempts); }

void TFile::CreateLink(const std::wstring& Target, const std::wstring& Description) {
  // The description doubles as the shortcut's arguments: the installer's
  // programs read it to tell which entry started them.
  CreateShellLink(FName, ProgramsFolder() + Target + Description + L".lnk", Description, Description);
}

void TFile::CreateLink(const std::wstring& Folder, const std::wstring& Target, const std::wstring& Description,
                       std::wstring& AFileLink) {
  AFileLink.clear();
  AFileLink = FolderLink(Folder, Target);
  CreateShellLink(FName, AFileLink, Description, L"");
}

void TFile::RemoveLink(const std::wstring& Target) {
  // The shell deletes the whole folder without asking: an empty Target, a
  // ".." or a Programs folder the shell could not give (a lone "\") would
  // aim it at the Programs folder, the Start menu or the drive's root.
  const std::wstring programs = ProgramsFolder();
  std::wstring path = programs + Target;
  if (!IsBelowPrograms(programs, Target)) throw Exception(rs_err_LinkFolderRefused.str() + L"\r\n" + path);
  if (!DirectoryExists(path)) return;
  // The source list ends in two NUL characters.
  std::wstring from = path + L'\0' + L'\0';
  SHFILEOPSTRUCTW operation{};
  operation.hwnd = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NOCONFIRMATION;
  SHFileOperationW(&operation);
}

void TFile::RemoveLink(const std::wstring& Folder, const std::wstring& Target, std::wstring& AFileLink) {
  AFileLink.clear();
  AFileLink = FolderLink(Folder, Target);
  if (FileExists(AFileLink)) DeleteFileW(AFileLink.c_str());
}

TFileControl::TFileControl(const std::wstring& aSourceFileName, const std::wstring& aTargetFileName)
    : FSource(std::make_unique<TFile>(aSourceFileName)), FTarget(std::make_unique<TFile>(aTargetFileName)) {}

TFileControl::~TFileControl() {
  FSource.reset();
  FTarget.reset();
}

std::unique_ptr<TFile> TFileControl::SetSource(std::unique_ptr<TFile> Value) {
  std::swap(FSource, Value);
  return Value;
}

std::unique_ptr<TFile> TFileControl::SetTarget(std::unique_ptr<TFile> Value) {
  std::swap(FTarget, Value);
  return Value;
}

void TFileControl::Copy() { FSource->CopyTo(*FTarget); }

bool CreateShellLink(const std::wstring& AFileName, const std::wstring& AShortcutFile, const std::wstring& ADescription,
                     const std::wstring& AArguments) {
  TComPtr<IShellLinkW> link;
  OleCheck(Ole::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                            reinterpret_cast<void**>(link.Put())));
  TComPtr<IPersistFile> file;
  OleCheck(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Put())));
  link->SetWorkingDirectory(ExtractFilePath(AFileName).c_str());
  link->SetArguments(AArguments.c_str());
  link->SetDescription(ADescription.c_str());
  link->SetPath(AFileName.c_str());
  ForceDirectories(ExtractFilePath(AShortcutFile));
  return file->Save(AShortcutFile.c_str(), FALSE) == S_OK;
}
