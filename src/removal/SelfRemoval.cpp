#include "SelfRemoval.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <optional>

#include "Entry.h"
#include "FolderTree.h"
#include "HelperFolder.h"
#include "Handles.h"
#include "Leftovers.h"
#include "LongPaths.h"
#include "ProductConstants.h"
#include "ProductRemoval.h"
#include "Processes.h"
#include "ProgramPaths.h"
#include "ScopeExit.h"
#include "SysUtils.h"

namespace {

// The helper's one argument: this switch and the value of the process handle
// it inherits from the program that started it.
constexpr std::wstring_view kHelperSwitch = L"/RemoveUninstallerOf:";
// The program ends within moments of starting its helper; the bound only
// keeps a helper from waiting for good on a program that hangs.
constexpr DWORD kOriginalWaitMs = 120000;
// The system may let go of a program's file a moment after the process ended.
constexpr int kProgramDeleteAttempts = 50;
constexpr DWORD kProgramDeletePauseMs = 100;

struct TFileId {
  DWORD Volume, IndexHigh, IndexLow;
  bool operator==(const TFileId&) const = default;
};

// Who a file or folder is, whatever name or letter case reaches it.
std::optional<TFileId> FileIdOf(const std::wstring& aPath) {
  TOwnedKernelHandle file(CreateFileW(ExtendedLengthPath(aPath).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  return TFileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Whether aPath lies in aFolder or below it.
bool LiesInside(const std::wstring& aPath, const std::wstring& aFolder) {
  std::optional<TFileId> folder = FileIdOf(aFolder);
  if (!folder) return false;
  for (std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(aPath));
       !parent.empty() && parent.back() != L':';) {
    if (FileIdOf(parent) == folder) return true;
    std::wstring next = ExcludeTrailingPathDelimiter(ExtractFilePath(parent));
    if (next.size() >= parent.size()) break;
    parent = std::move(next);
  }
  return false;
}

// The path with every short (8.3) name spelt out; the path itself when the
// system cannot say. The folder walk lists long names.
std::wstring LongPathOf(const std::wstring& aPath) {
  DWORD needed = GetLongPathNameW(aPath.c_str(), nullptr, 0);
  if (needed == 0) return aPath;
  std::wstring path(needed, L'\0');
  DWORD length = GetLongPathNameW(aPath.c_str(), path.data(), needed);
  if (length == 0 || length >= needed) return aPath;
  path.resize(length);
  return path;
}

std::vector<std::wstring> PartsOf(const std::wstring& aProgram, const std::wstring& aProductFolder) {
  if (aProgram.empty() || !LiesInside(aProgram, aProductFolder)) return {};
  std::wstring name = ExtractFileName(aProgram);
  size_t dot = name.rfind(L'.');
  return {aProgram, ExtractFilePath(aProgram) + (dot == std::wstring::npos ? name : name.substr(0, dot))};
}

// Starts aHelper with an inheritable handle to this process, passed on to it
// alone where the system allows choosing, in aFolder as its current folder
// (so that it holds no folder of the product).
void StartHelperProcess(const std::wstring& aHelper, const std::wstring& aFolder) {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0))
    RaiseLastOSError(GetLastError());
  TOwnedKernelHandle inherited(self);
  std::wstring commandLine =
      L"\"" + aHelper + L"\" " + std::wstring(kHelperSwitch) + std::to_wstring(reinterpret_cast<uintptr_t>(self));

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<uint64_t> attributes(size / sizeof(uint64_t) + 1);
  auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  bool listed = size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &size);
  TScopeExit freeList([&] {
    if (listed) DeleteProcThreadAttributeList(list);
  });
  if (listed && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &self, sizeof(self), nullptr,
                                          nullptr))
    startup.lpAttributeList = list;
  const TStartedProcess started =
      StartProcess(commandLine, {.Program = aHelper.c_str(),
                                 .CreationFlags = startup.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0u,
                                 .InheritHandles = true,
                                 .Folder = aFolder.c_str(),
                                 .StartupInfo = &startup.StartupInfo});
  if (!started) RaiseLastOSError(GetLastError());
}

// Copies the program into a new private folder and starts the copy there;
// returns the copy's path. Leaves nothing behind when it fails.
std::wstring StartHelper(const std::wstring& aProgram) {
  const std::wstring folder = NewHelperFolder();
  const std::wstring helper = folder + ExtractFileName(aProgram);
  try {
    if (!CopyFileW(aProgram.c_str(), helper.c_str(), TRUE)) RaiseLastOSError(GetLastError());
    StartHelperProcess(helper, folder);
  } catch (...) {
    DeleteFileW(helper.c_str());
    RemoveDirectoryW(folder.c_str());
    throw;
  }
  return helper;
}

// The program file of the process behind aProcess; empty when it cannot be read.
std::wstring ImageOf(HANDLE aProcess) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(aProcess, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

// The process handle the helper was given; null when the command line holds
// none, or it is no process handle.
HANDLE InheritedProcess() {
  std::vector<std::wstring> arguments = CommandLineArguments();
  const std::wstring value = arguments.at(0).substr(kHelperSwitch.size());
  wchar_t* end = nullptr;
  uintptr_t number = static_cast<uintptr_t>(std::wcstoull(value.c_str(), &end, 10));
  HANDLE handle = reinterpret_cast<HANDLE>(number);
  if (value.empty() || *end != L'\0' || number == 0 || GetProcessId(handle) == 0) return nullptr;
  return handle;
}

// False when the file stays.
bool DeleteProgramFile(const std::wstring& aProgram) {
  const std::wstring path = ExtendedLengthPath(aProgram);
  for (int attempt = 1; attempt <= kProgramDeleteAttempts; ++attempt) {
    if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    Sleep(kProgramDeletePauseMs);
  }
  return false;
}

void RemoveUninstaller() {
  // Only a process started as the helper holds such a handle.
  TOwnedKernelHandle original(InheritedProcess());
  if (!original) return;
  // The copy and its folder go at the next restart whatever happens below: a
  // running program's own file cannot be deleted, and nothing of the removal
  // runs after the helper to delete it sooner.
  const std::wstring self = GetProgramName();
  DeleteAtRestart(self);
  DeleteAtRestart(ExtractFilePath(self));
  const std::wstring productFolder = ProductFolder();
  std::vector<std::wstring> parts = PartsOf(LongPathOf(ImageOf(original.Get())), productFolder);
  if (parts.empty()) return;  // only ever the product's own uninstaller
  if (WaitForSingleObject(original.Get(), kOriginalWaitMs) != WAIT_OBJECT_0) return;
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(original.Get(), &exitCode)) return;
  if (exitCode != 0 && exitCode != static_cast<DWORD>(kExitRestartRequired)) return;

  bool programGone = DeleteProgramFile(parts.front());
  // The language folder and the emptied product folder, the way the removal
  // deletes the folder.
  ProcessFolderTree(productFolder, productFolder, kFolderMask, ftaDelete, true, true, nullptr);
  // After 3010 the removal has scheduled what stays in the folder, the folder
  // itself included; otherwise what stays now is the helper's to schedule.
  if (exitCode == 0 || !programGone) {
    TRemovalOutcome rest;
    ScheduleLeftovers(productFolder, {}, rest);
  }
}

}  // namespace

std::vector<std::wstring> UninstallerPartsIn(const std::wstring& aProductFolder) {
  return PartsOf(LongPathOf(GetProgramName()), aProductFolder);
}

TKeepUninstaller::TKeepUninstaller(const std::vector<std::wstring>& aParts) {
  if (aParts.size() < 2) return;
  VisitFolderTree(aParts[1], [this](const std::wstring& aPath, unsigned long aAttributes) {
    if (aAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    TOwnedKernelHandle file(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    if (file) FHeld.push_back(std::move(file));
  });
}

void StartSelfRemoval(const std::vector<std::wstring>& aParts, TRemovalOutcome& aOutcome) {
  if (aParts.empty()) return;
  try {
    aOutcome.SelfRemovalHelper = StartHelper(aParts.front());
  } catch (const Exception&) {
    // Without a helper a restart finishes the job: the program's file cannot
    // go sooner.
    ScheduleLeftovers(ProductFolder(), {}, aOutcome);
  }
}

bool IsSelfRemovalHelperRun() {
  std::vector<std::wstring> arguments = CommandLineArguments();
  return arguments.size() == 1 && arguments[0].rfind(kHelperSwitch, 0) == 0;
}

int RunSelfRemovalHelper() {
  try {
    RemoveUninstaller();
  } catch (...) {
    // Nobody is left to tell: the program that removed the product has ended.
  }
  return 0;
}
