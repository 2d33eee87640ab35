#include "PrivateFolder.h"

#include <windows.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cstdint>
#include <utility>

#include "SysUtils.h"

namespace {

// Names are drawn anew when one exists already; this many clashes mean that
// something plants folders there, and the run does without the folder.
constexpr int kFolderNameAttempts = 10;

// 32 hexadecimal digits from the system's random source: a name that nobody
// can guess before the folder exists.
std::wstring RandomName() {
  uint8_t bytes[16] = {};
  if (!RtlGenRandom(bytes, sizeof(bytes))) RaiseLastOSError(ERROR_GEN_FAILURE);
  const wchar_t* digits = L"0123456789abcdef";
  std::wstring name;
  for (uint8_t byte : bytes) {
    name += digits[byte >> 4];
    name += digits[byte & 15];
  }
  return name;
}

// Made with its access list in the one call that creates it, so there is no
// moment in which the folder carries what its parent passes on.
std::wstring MakeFolderBeside(const std::wstring& aProductFolder) {
  TOwnedLocalMemory descriptor;
  try {
    descriptor = PrivateFolderSecurity(true);
  } catch (const EOSError&) {
    descriptor = PrivateFolderSecurity(false);  // a system without integrity labels
  }
  SECURITY_ATTRIBUTES security{sizeof(security), descriptor.Get(), FALSE};
  const std::wstring product = ExcludeTrailingPathDelimiter(aProductFolder);
  const std::wstring parent = ExtractFilePath(product);
  const std::wstring name = ExtractFileName(product) + L"-removal-";
  for (int attempt = 0; attempt < kFolderNameAttempts; ++attempt) {
    std::wstring folder = parent + name + RandomName();
    if (CreateDirectoryW(folder.c_str(), &security)) return folder;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) RaiseLastOSError(error);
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

// A plain rename (no copy): it stays on the volume, keeps the file's identity
// (a program still holding it holds it there), and fails rather than replace.
// Each part gets a number before its name, so that two held files of the same
// name from different folders never meet.
std::wstring TPrivateFolder::MoveIn(const std::wstring& aPath, DWORD& aError) {
  aError = 0;
  if (FPath.empty()) {
    try {
      FPath = MakeFolderBeside(FProductFolder);
    } catch (const EOSError& e) {
      aError = e.ErrorCode();
      return {};
    }
  }
  const std::wstring target =
      FPath + L"\\" + std::to_wstring(++FMoved) + L"-" + ExtractFileName(ExcludeTrailingPathDelimiter(aPath));
  if (MoveFileExW(aPath.c_str(), target.c_str(), 0)) return target;
  aError = GetLastError();
  return {};
}

DWORD TPrivateFolder::ScheduleForRestart() {
  if (FPath.empty()) return 0;
  // A folder that took nothing in (its first move failed) goes now.
  if (RemoveDirectoryW(FPath.c_str())) {
    FPath.clear();
    return 0;
  }
  return MoveFileExW(FPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? 0 : GetLastError();
}
