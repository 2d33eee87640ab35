// Small fixtures the tests share: a temporary folder, files, and programs of
// the build started and waited for on the Windows side (exit codes whole).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The folder of the running test program, ending in "\": the build's bin folder,
// where every program and fixture of the build lies.
std::wstring TestBinFolder();

// A fresh folder under the temporary folder, deleted with everything in it
// (read-only files included) when the object goes.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::wstring& Path() const { return FPath; }  // ends in "\"
  std::wstring operator/(const std::wstring& aRelative) const { return FPath + aRelative; }

private:
  std::wstring FPath;
};

// Writes aContent as the whole file, creating missing folders.
void WriteTextFile(const std::wstring& aPath, const std::string& aContent);
std::string ReadTextFile(const std::wstring& aPath);
// Deletes a tree without following links and clearing read-only; no error.
void RemoveTree(const std::wstring& aPath);

// Runs a command line, waits up to aTimeoutMs, and returns its exit code
// (STILL_ACTIVE after a timeout, the process then terminated).
DWORD RunAndWait(const std::wstring& aCommandLine, DWORD aTimeoutMs = 120000);
// The same for the program file aProgram named exactly, so that a file without
// the ".exe" extension runs too; aArguments follow its quoted path.
DWORD RunProgramAndWait(const std::wstring& aProgram, const std::wstring& aArguments, DWORD aTimeoutMs = 120000);

// Holds a file open without delete sharing, as a process that uses it would.
class THeldFile {
public:
  explicit THeldFile(const std::wstring& aPath);
  ~THeldFile();
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

private:
  HANDLE FHandle;
};

// A directory link at aLink (which must not exist) pointing at the folder
// aTarget, removed again when the object goes; the target is never touched.
// Under Wine, whose own link calls create nothing, it is a Linux symbolic link
// made by /bin/ln, which Wine shows as a folder with a reparse point.
class TFolderLink {
public:
  TFolderLink(const std::wstring& aLink, const std::wstring& aTarget);
  ~TFolderLink();
  TFolderLink(const TFolderLink&) = delete;
  TFolderLink& operator=(const TFolderLink&) = delete;

private:
  std::wstring FLink;
};

// Asks aCondition every 20 ms until it holds; false when aTimeoutMs passes
// first. For states another process reaches in its own time.
bool WaitUntil(const std::function<bool()>& aCondition, DWORD aTimeoutMs = 10000);

// Whether the tests run under Wine.
bool RunningUnderWine();
