#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Handles.h"
#include "SysUtils.h"

std::wstring TestBinFolder() {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return ExtractFilePath(std::wstring(path, length));
}

TTempFolder::TTempFolder() {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  static unsigned counter = 0;
  for (;;) {
    FPath = std::wstring(temp) + L"uninstall-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + L"\\";
    if (CreateDirectoryW(FPath.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) ADD_FAILURE() << "cannot create a temporary folder";
  }
}

TTempFolder::~TTempFolder() { RemoveTree(FPath); }

void RemoveTree(const std::wstring& aPath) {
  std::wstring folder = IncludeTrailingPathDelimiter(aPath);
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (find) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveTree(path);
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(path.c_str());
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find.Get(), &data));
  }
  RemoveDirectoryW(folder.c_str());
}

void WriteTextFile(const std::wstring& aPath, const std::string& aContent) {
  ForceDirectories(ExtractFilePath(aPath));
  std::ofstream file(std::filesystem::path(aPath), std::ios::binary | std::ios::trunc);
  file << aContent;
  if (!file) ADD_FAILURE() << "cannot write " << ToNarrow(aPath);
}

std::string ReadTextFile(const std::wstring& aPath) {
  std::ifstream file(std::filesystem::path(aPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

namespace {

DWORD StartAndWait(const wchar_t* aProgram, const std::wstring& aCommandLine, DWORD aTimeoutMs) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring line = aCommandLine;
  if (!CreateProcessW(aProgram, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "cannot start " << ToNarrow(aCommandLine) << ": " << GetLastError();
    return static_cast<DWORD>(-1);
  }
  TOwnedKernelHandle process(info.hProcess), thread(info.hThread);
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.Get(), aTimeoutMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "timed out: " << ToNarrow(aCommandLine);
    TerminateProcess(process.Get(), STILL_ACTIVE);
    WaitForSingleObject(process.Get(), 5000);
    return STILL_ACTIVE;
  }
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

}  // namespace

DWORD RunAndWait(const std::wstring& aCommandLine, DWORD aTimeoutMs) {
  return StartAndWait(nullptr, aCommandLine, aTimeoutMs);
}

DWORD RunProgramAndWait(const std::wstring& aProgram, const std::wstring& aArguments, DWORD aTimeoutMs) {
  return StartAndWait(aProgram.c_str(), L"\"" + aProgram + L"\" " + aArguments, aTimeoutMs);
}

THeldFile::THeldFile(const std::wstring& aPath)
    : FHandle(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
  if (FHandle == INVALID_HANDLE_VALUE) ADD_FAILURE() << "cannot hold " << ToNarrow(aPath) << ": " << GetLastError();
}

THeldFile::~THeldFile() {
  if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
}

namespace {

using TWineUnixFileName = char*(CDECL*)(const wchar_t*);

TWineUnixFileName WineUnixFileName() {
  return reinterpret_cast<TWineUnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::string UnixFileName(const std::wstring& aPath) {
  char* name = WineUnixFileName()(ExcludeTrailingPathDelimiter(aPath).c_str());
  if (!name) {
    ADD_FAILURE() << "no Linux name for " << ToNarrow(aPath);
    return {};
  }
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Starts a Linux program under Wine. Wine hands back no process handle for it,
// so the caller watches for the program's effect instead of waiting on it.
void StartLinuxProgram(const std::wstring& aCommandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring line = aCommandLine;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    ADD_FAILURE() << "cannot start " << ToNarrow(aCommandLine) << ": " << GetLastError();
  TOwnedKernelHandle process(info.hProcess), thread(info.hThread);
}

bool IsFolderLink(const std::wstring& aPath) {
  DWORD attributes = GetFileAttributesW(ExcludeTrailingPathDelimiter(aPath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool RunningUnderWine() { return WineUnixFileName() != nullptr; }

bool WaitUntil(const std::function<bool()>& aCondition, DWORD aTimeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + aTimeoutMs;
  for (;;) {
    if (aCondition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(20);
  }
}

TFolderLink::TFolderLink(const std::wstring& aLink, const std::wstring& aTarget)
    : FLink(ExcludeTrailingPathDelimiter(aLink)) {
  if (RunningUnderWine()) {
    // Linux paths here come from the prefix and hold no quote or space that
    // would need escaping; Wine splits the command line like a Windows one.
    StartLinuxProgram(L"/bin/ln -s \"" + ToWide(UnixFileName(aTarget)) + L"\" \"" + ToWide(UnixFileName(FLink)) + L"\"");
  } else if (!CreateSymbolicLinkW(FLink.c_str(), ExcludeTrailingPathDelimiter(aTarget).c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    ADD_FAILURE() << "cannot link " << ToNarrow(FLink) << ": " << GetLastError();
  }
  if (!WaitUntil([&] { return IsFolderLink(FLink); }, 5000)) ADD_FAILURE() << "no folder link at " << ToNarrow(FLink);
}

TFolderLink::~TFolderLink() {
  if (RunningUnderWine()) {
    // Wine's own calls would act on the target; rm takes the link alone.
    std::string link = UnixFileName(FLink);
    StartLinuxProgram(L"/bin/rm -f \"" + ToWide(link) + L"\"");
    if (!WaitUntil([&] { return GetFileAttributesW(FLink.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5000))
      ADD_FAILURE() << "the link " << link << " stayed";
  } else {
    RemoveDirectoryW(FLink.c_str());
  }
}
