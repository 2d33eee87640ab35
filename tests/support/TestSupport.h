// Small fixtures the tests share: a temporary folder, files, and programs of
// the build started and waited for on the Windows side (exit codes whole).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Handles.h"
#include "Processes.h"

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

// Wine told to prefer a library of aLibrary's name ("version") found beside
// the program aProgram ("setup.exe") over its own, as Windows would take it,
// for the runs of that program while the object lives. Wine reads the
// setting from its registry (an application's "DllOverrides"); a
// WINEDLLOVERRIDES set by a Windows program does not reach the programs it
// starts. Fails the test when the setting cannot be written.
class TNativeLibraryFirst {
public:
  TNativeLibraryFirst(const std::wstring& aProgram, const std::wstring& aLibrary);
  ~TNativeLibraryFirst();
  TNativeLibraryFirst(const TNativeLibraryFirst&) = delete;
  TNativeLibraryFirst& operator=(const TNativeLibraryFirst&) = delete;

private:
  std::wstring FKey;
  std::wstring FLibrary;
};

// One entry of an access list as the system keeps it.
struct TAccessEntry {
  BYTE Type;  // ACCESS_ALLOWED_ACE_TYPE...
  BYTE Flags;
  ACCESS_MASK Mask;
  std::wstring Account;  // "S-1-..."
};
// The access list of a security descriptor, and whether it is protected from
// what a folder passes on.
std::vector<TAccessEntry> AccessEntriesOf(PSECURITY_DESCRIPTOR aDescriptor, bool& aProtected);
// The same of a file or folder as the system keeps it, read through a handle
// with GetSecurityInfo. Fails the test when it cannot be read. (Wine keeps
// an access list only as the file's Unix permissions: it reads back entries
// for the system, the file's owner and everyone, and no protected mark.)
std::vector<TAccessEntry> AccessEntriesOf(const std::wstring& aPath, bool& aProtected);
// "S-1-..." of the user who runs this test.
std::wstring ProcessUserSidText();

// Writes aContent as the whole file, creating missing folders.
void WriteTextFile(const std::wstring& aPath, const std::string& aContent);
std::string ReadTextFile(const std::wstring& aPath);
// Deletes a tree without following links and clearing read-only; no error.
// Names ending in a dot or a space and paths past MAX_PATH are reached too.
void RemoveTree(const std::wstring& aPath);

// Starts aCommandLine through the platform's StartProcess (the program being
// its first token or, when given, aProgram named exactly). Returns the started
// process, or an empty one after failing the test when it cannot be started;
// the program runs on when the handles go. Tests start programs here rather
// than through the toolkit's RunProcess: the layers below the toolkit cannot
// link it, and a test wants a failure reported, not raised.
TStartedProcess StartProgram(const std::wstring& aCommandLine, const wchar_t* aProgram = nullptr,
                             DWORD aCreationFlags = 0);
// The exit code once aProcess ends; STILL_ACTIVE when it runs past aTimeoutMs.
// Waiting on the handle tells a program that ended with code 259 from one
// that still runs.
DWORD WaitForExitCode(HANDLE aProcess, DWORD aTimeoutMs);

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
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

private:
  TOwnedKernelHandle FHandle;
};

// Plants a directory link at aLink (which must not exist) pointing at the
// folder aTarget; whether it shows as a folder link within 5 s. Under Wine,
// whose own link calls create nothing, it is a Linux symbolic link made by
// /bin/ln, which Wine shows as a folder with a reparse point.
bool PlantFolderLink(const std::wstring& aLink, const std::wstring& aTarget);
// Removes a link planted so, never its target; whether it is gone within 5 s.
// Wine shows no trace of a link whose target is gone, so a link is removed
// while its target exists.
bool RemoveFolderLink(const std::wstring& aLink);

// Opens the folder aFolder to everyone, as an administrator may open a data
// folder of a product to its users: Everyone may then add, delete and rename
// entries in it. Under Wine, whose access lists are a file's Unix mode, it
// gets mode 777 through /bin/chmod (the "others" bits read back as
// Everyone's entry); elsewhere an entry for Everyone with full control is
// added to its list. Whether Everyone's entry shows within 5 s.
bool OpenFolderToEveryone(const std::wstring& aFolder);

// A folder of the machine's own (Program Files, say) opened to everyone for
// the life of the object, as OpenFolderToEveryone opens it, and closed again
// after: its access list as it was (Wine: the write bits of its group and of
// the others taken away again).
class TFolderOpenedToEveryone {
public:
  explicit TFolderOpenedToEveryone(std::wstring aFolder);
  ~TFolderOpenedToEveryone();
  TFolderOpenedToEveryone(const TFolderOpenedToEveryone&) = delete;
  TFolderOpenedToEveryone& operator=(const TFolderOpenedToEveryone&) = delete;
  bool Opened() const { return FOpened; }

private:
  std::wstring FFolder;
  TOwnedLocalMemory FDescriptor;  // the list before, where not under Wine
  PACL FList = nullptr;
  bool FOpened = false;
};

// Plants a symbolic link at aLink (which must not exist) to the file aTarget,
// the same way; whether it shows within 5 s. RemoveFileLink removes it, never
// its target.
bool PlantFileLink(const std::wstring& aLink, const std::wstring& aTarget);
bool RemoveFileLink(const std::wstring& aLink);

// A planted folder link, removed again when the object goes; the target is
// never touched. Declare it after the owner of its target, so the link goes
// first. Fails the test when the link cannot be planted or removed.
class TFolderLink {
public:
  TFolderLink(const std::wstring& aLink, const std::wstring& aTarget);
  ~TFolderLink();
  TFolderLink(const TFolderLink&) = delete;
  TFolderLink& operator=(const TFolderLink&) = delete;
  bool Planted() const { return FPlanted; }
  // Removes the link now; whether it is gone.
  bool Remove();

private:
  std::wstring FLink;
  bool FPlanted;
};

// A file made through Linux, for the tests that run under Wine: Linux allows
// names that no Windows path reaches ("bad*name"), though Wine lists them. The
// file is made empty in aFolder when the object is created and removed through
// Linux again when it goes.
class TLinuxFile {
public:
  TLinuxFile(const std::wstring& aFolder, const std::string& aName);
  ~TLinuxFile();
  TLinuxFile(const TLinuxFile&) = delete;
  TLinuxFile& operator=(const TLinuxFile&) = delete;

private:
  std::string FUnixPath;
  std::wstring FFolder;
  std::wstring FName;
};

// The files and folders scheduled for deletion at the next restart
// ("PendingFileRenameOperations"), in order, as plain paths.
std::vector<std::wstring> PendingDeletions();
// Takes the scheduled deletions for which aForget is true off the list, so
// that a test leaves no work behind for the prefix's next start.
void ForgetPendingDeletions(const std::function<bool(const std::wstring& aPath)>& aForget);
// Whether aPath is aFolder or lies below it (letter case does not matter).
bool PathIsInFolder(const std::wstring& aPath, const std::wstring& aFolder);

// Whether aFolder lists an entry named aName.
bool FolderLists(const std::wstring& aFolder, const std::wstring& aName);
// Every file and folder below aFolder by its path relative to it, folders
// ending in "\", each folder just before what it holds, in the order the
// system lists them. Links are listed but not entered. Names ending in a dot
// or a space and paths past MAX_PATH are reached too.
std::vector<std::wstring> ListTree(const std::wstring& aFolder);

// Asks aCondition every 20 ms until it holds; false when aTimeoutMs passes
// first. For states another process reaches in its own time.
bool WaitUntil(const std::function<bool()>& aCondition, DWORD aTimeoutMs = 10000);

// Whether the tests run under Wine.
bool RunningUnderWine();

// A registry value, put back as it was (or deleted again) when the object goes.
class TSavedRegistryValue {
public:
  TSavedRegistryValue(HKEY aRoot, const std::wstring& aKey, const std::wstring& aValueName);
  ~TSavedRegistryValue();
  TSavedRegistryValue(const TSavedRegistryValue&) = delete;
  TSavedRegistryValue& operator=(const TSavedRegistryValue&) = delete;
  // Writes a text value of the type given; false when the key cannot be written.
  bool Set(const std::wstring& aValue, DWORD aType = REG_SZ);

private:
  TOwnedKey FKey;
  std::wstring FValueName;
  bool FHadValue = false;
  DWORD FType = REG_NONE;
  std::string FData;
};

// Points one of the user's shell folders (a value name of "User Shell
// Folders", e.g. "Programs") at another path for the life of the object. The
// shell reads "User Shell Folders" on every request and writes what it found
// to "Shell Folders"; both are put back.
class TUserShellFolder {
public:
  // The machine's folders ("Common AppData") are HKEY_LOCAL_MACHINE's.
  explicit TUserShellFolder(const std::wstring& aValueName, HKEY aRoot = HKEY_CURRENT_USER);
  bool Set(const std::wstring& aPath) { return FAsked.Set(aPath, REG_EXPAND_SZ); }

private:
  TSavedRegistryValue FFound, FAsked;
};

// A drive letter whose root is aFolder, for the life of the object: for tests
// whose fault would aim at a drive's root, so that only what they planted is
// in reach. Under Wine a link in the prefix's "dosdevices" folder; elsewhere
// no drive is made (Letter() is 0).
class TScratchDrive {
public:
  explicit TScratchDrive(const std::wstring& aFolder);
  ~TScratchDrive();
  TScratchDrive(const TScratchDrive&) = delete;
  TScratchDrive& operator=(const TScratchDrive&) = delete;
  wchar_t Letter() const { return FLetter; }

private:
  wchar_t FLetter = 0;
  std::string FLink;
};

// A test stops with this where a folder it would write in cannot be had
// (the temporary folder, the common application-data folder): nothing is
// then written in its place, at a drive's root or beside the test.
class ETestSandbox : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The system's temporary folder, a full path ending in "\"; raises
// ETestSandbox when the system gives none.
std::wstring SystemTemporaryFolder();

// The settings file the product's programs share on the machine:
// "HelmEquipment\Settings.ini" under the common application-data folder. It
// is spelled out here, apart from the program's own path, so that a wrong
// name in the program shows.
std::wstring SettingsFolder();  // ends in "\"
std::wstring SettingsFile();

// The language stored for the product's programs ("!DefaultLanguage" in the
// settings file's "[ML]" section), put back as the test found it, or taken
// out again when there was none, when the object goes.
class TStoredLanguage {
public:
  TStoredLanguage();
  ~TStoredLanguage();
  TStoredLanguage(const TStoredLanguage&) = delete;
  TStoredLanguage& operator=(const TStoredLanguage&) = delete;
  // The stored value; empty when there is none.
  static std::wstring Get();
  static void Set(const std::wstring& aValue);

private:
  std::optional<std::wstring> FFound;
};
