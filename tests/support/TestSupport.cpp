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

DWORD RunAndWait(const std::wstring& aCommandLine, DWORD aTimeoutMs) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring line = aCommandLine;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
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

THeldFile::THeldFile(const std::wstring& aPath)
    : FHandle(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
  if (FHandle == INVALID_HANDLE_VALUE) ADD_FAILURE() << "cannot hold " << ToNarrow(aPath) << ": " << GetLastError();
}

THeldFile::~THeldFile() {
  if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
}
