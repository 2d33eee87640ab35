/*
 * Gives tests controlled access to the real system: temporary folders, child processes, access
 * lists, links, registry values, drive letters and the stored language. Several types make a
 * change in their constructor and undo it in their destructor, so the object's life bounds the
 * change. Under Wine, links and permissions are set by Linux programs that leave no handle to wait
 * on, so the code polls with WaitUntil for the effect it needs. Failed steps are mostly recorded
 * as test failures or returned as false, while a missing base folder throws ETestSandbox.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Handles.h"
#include "LongPaths.h"
#include "Processes.h"
#include "SysUtils.h"

std::wstring TestBinFolder() { return ExtractFilePath(FullModuleFileName()); }

namespace {

// Gives "?" when the SID cannot be converted. The system allocates the text; the owner frees it
// after the returned string has been copied from it.
std::wstring SidText(PSID aSid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(aSid, &text)) return L"?";
  TOwnedLocalMemory owner(text);
  return text;
}

}  // namespace

// Writes Wine's per-program override so that it tries the native library before its own. The
// object must exist before the program loads that library.
TNativeLibraryFirst::TNativeLibraryFirst(const std::wstring& aProgram, const std::wstring& aLibrary)
    : FKey(L"Software\\Wine\\AppDefaults\\" + aProgram + L"\\DllOverrides"), FLibrary(aLibrary) {
  TOwnedKey key;
  const wchar_t order[] = L"native,builtin";
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, FKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(), nullptr),
            ERROR_SUCCESS);
  // sizeof counts the closing null, which a REG_SZ value should include: 14 characters and the
  // null make 30 bytes.
  EXPECT_EQ(RegSetValueExW(key.Get(), FLibrary.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof(order)),
            ERROR_SUCCESS);
}

// Takes back the value only; the key that the constructor may have created stays.
TNativeLibraryFirst::~TNativeLibraryFirst() { RegDeleteKeyValueW(HKEY_CURRENT_USER, FKey.c_str(), FLibrary.c_str()); }

// aProtected tells whether the list is shielded from inherited entries. A missing or null list and
// an empty one both give no entries here, although Windows reads the former as full access and the
// latter as none.
std::vector<TAccessEntry> AccessEntriesOf(PSECURITY_DESCRIPTOR aDescriptor, bool& aProtected) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  aProtected = aDescriptor && GetSecurityDescriptorControl(aDescriptor, &control, &revision) &&
               (control & SE_DACL_PROTECTED);
  BOOL present = FALSE, defaulted = FALSE;
  PACL list = nullptr;
  if (aDescriptor) {
    EXPECT_TRUE(GetSecurityDescriptorDacl(aDescriptor, &present, &list, &defaulted));
  }
  std::vector<TAccessEntry> entries;
  for (DWORD i = 0; present && list && i < list->AceCount; ++i) {
    // Allowed and denied entries share this layout, with the SID starting at SidStart, so one type
    // serves to read both.
    ACCESS_ALLOWED_ACE* entry = nullptr;
    if (GetAce(list, i, reinterpret_cast<void**>(&entry)))
      entries.push_back({entry->Header.AceType, entry->Header.AceFlags, entry->Mask, SidText(&entry->SidStart)});
  }
  return entries;
}

std::vector<TAccessEntry> AccessEntriesOf(const std::wstring& aPath, bool& aProtected) {
  aProtected = false;
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. READ_CONTROL is enough to
  // read the list, and the full sharing keeps other users of the object undisturbed.
  TOwnedKernelHandle object(CreateFileW(aPath.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  EXPECT_TRUE(object) << ToNarrow(aPath);
  TOwnedLocalMemory descriptor;
  EXPECT_EQ(GetSecurityInfo(object.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                            descriptor.Put()),
            static_cast<DWORD>(ERROR_SUCCESS))
      << ToNarrow(aPath);
  return AccessEntriesOf(descriptor.Get(), aProtected);
}

std::wstring ProcessUserSidText() {
  TOwnedKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return L"?";
  // TOKEN_USER holds just a pointer to the SID, whose bytes the call puts behind it in the same
  // buffer. Hence the extra room for the longest SID, and the alignment for the structure.
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, buffer, sizeof(buffer), &size)) return L"?";
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

std::wstring SystemTemporaryFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // The call returns 0 on failure and the size it needs when the buffer is too small, so a length
  // above MAX_PATH means nothing usable was written. The colon test refuses paths without a drive
  // letter, such as network shares.
  if (length == 0 || length > MAX_PATH || temp[1] != L':')
    throw ETestSandbox("no temporary folder (" + std::to_string(length == 0 ? GetLastError() : length) + ")");
  return temp;
}

TTempFolder::TTempFolder() {
  const std::wstring temp = SystemTemporaryFolder();
  // Shared by all objects of the process, while the process id keeps parallel runs apart: the
  // second folder of process 4120 is "uninstall-test-4120-2\".
  static unsigned counter = 0;
  for (;;) {
    FPath = temp + L"uninstall-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
            L"\\";
    if (CreateDirectoryW(FPath.c_str(), nullptr)) break;
    // A name left by an earlier process with the same id just leads to the next number. Any other
    // error would come back on every turn, so it ends the loop with an exception.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      throw ETestSandbox("cannot create a temporary folder: error " + std::to_string(GetLastError()));
  }
}

TTempFolder::~TTempFolder() { RemoveTree(FPath); }

// Works from the leaves up, as a folder must be empty before it can be removed. Failures are not
// reported: an entry that cannot be deleted stays, and so do the folders above it.
void RemoveTree(const std::wstring& aPath) {
  std::wstring folder = ExtendedLengthPath(IncludeTrailingPathDelimiter(aPath));
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (find) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + name;
      // A read-only file cannot be deleted, so its attributes are reset first. The tests below use
      // the attributes from the listing, which this call does not alter.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // A link to a folder is removed as a link and never entered; otherwise the contents of its
      // target, perhaps outside this tree, would be deleted.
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

// Creates missing folders on the way. A failed write is recorded as a test failure and not thrown,
// so the test goes on.
void WriteTextFile(const std::wstring& aPath, const std::string& aContent) {
  ForceDirectories(ExtractFilePath(aPath));
  try {
    SaveBytesToFile(aPath, aContent);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.what();
  }
}

// A file that is missing or cannot be opened reads as an empty string. Binary mode keeps line ends
// as they are stored.
std::string ReadTextFile(const std::wstring& aPath) {
  std::ifstream file(std::filesystem::path(aPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TStartedProcess StartProgram(const std::wstring& aCommandLine, const wchar_t* aProgram, DWORD aCreationFlags) {
  TStartedProcess started = StartProcess(aCommandLine, aProgram, aCreationFlags);
  if (!started) ADD_FAILURE() << "cannot start " << ToNarrow(aCommandLine) << ": " << GetLastError();
  return started;
}

// STILL_ACTIVE (259) stands for a null handle, a failed wait and a timeout alike, so a program
// that really exits with 259 cannot be told from these. The process is left running.
DWORD WaitForExitCode(HANDLE aProcess, DWORD aTimeoutMs) {
  if (!aProcess || WaitForSingleObject(aProcess, aTimeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(aProcess, &code);
  return code;
}

namespace {

// Returns -1 when the program does not start and STILL_ACTIVE when it runs out of time; both are
// also recorded as test failures.
DWORD StartAndWait(const wchar_t* aProgram, const std::wstring& aCommandLine, DWORD aTimeoutMs) {
  TStartedProcess started = StartProgram(aCommandLine, aProgram);
  if (!started) return static_cast<DWORD>(-1);
  const HANDLE process = started.Process.Get();
  if (WaitForSingleObject(process, aTimeoutMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "timed out: " << ToNarrow(aCommandLine);
    // Unlike WaitForExitCode, this ends a program that overruns, so it does not outlive the test
    // and keep files open. Termination is not immediate, hence the second, bounded wait.
    TerminateProcess(process, STILL_ACTIVE);
    WaitForSingleObject(process, 5000);
    return STILL_ACTIVE;
  }
  // The process has already ended, so a timeout of 0 is enough to fetch its code.
  return WaitForExitCode(process, 0);
}

}  // namespace

DWORD RunAndWait(const std::wstring& aCommandLine, DWORD aTimeoutMs) {
  return StartAndWait(nullptr, aCommandLine, aTimeoutMs);
}

DWORD RunProgramAndWait(const std::wstring& aProgram, const std::wstring& aArguments, DWORD aTimeoutMs) {
  // The program is named separately, so Windows need not find it by splitting the command line. It
  // is repeated in quotes because the first word of a command line is by custom the program
  // itself.
  return StartAndWait(aProgram.c_str(), L"\"" + aProgram + L"\" " + aArguments, aTimeoutMs);
}

// Sharing for reading alone means that, while the object lives, others can read the file but
// cannot open it to write, delete or rename it. The file must already exist.
THeldFile::THeldFile(const std::wstring& aPath)
    : FHandle(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
  if (!FHandle) ADD_FAILURE() << "cannot hold " << ToNarrow(aPath) << ": " << GetLastError();
}

namespace {

using TWineUnixFileName = char*(CDECL*)(const wchar_t*);

// Wine's kernel32 exports this function and Windows' does not, so a null result also serves as the
// test for running on Windows.
TWineUnixFileName WineUnixFileName() {
  return reinterpret_cast<TWineUnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

// May be called only under Wine, since the function pointer it calls is null on Windows. The name
// comes from the process heap and is freed once copied.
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
// Nor is the thread handle it hands back one: Wine 8 reports success with
// whatever value lay on its stack, and that can be a handle of ours. Once it
// was our standard output's, and closing it silenced the console for the
// rest of the run, failures included. So neither is closed.
void StartLinuxProgram(const std::wstring& aCommandLine) {
  TStartedProcess started = StartProgram(aCommandLine);
  started.Process.Release();
  started.Thread.Release();
}

bool IsFolderLink(const std::wstring& aPath) {
  DWORD attributes = GetFileAttributesW(ExcludeTrailingPathDelimiter(aPath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool RunningUnderWine() { return WineUnixFileName() != nullptr; }

namespace {

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingOperations[] = L"PendingFileRenameOperations";
constexpr std::wstring_view kNtPrefix = L"\\??\\";

// The list as pairs of source and target; an empty target is a deletion.
std::vector<std::wstring> PendingOperations() {
  std::vector<std::wstring> strings;
  DWORD size = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingOperations, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS)
    return strings;
  // The two extra elements stay zero, so the last string ends inside the buffer even when the
  // stored data lacks its closing nulls.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingOperations, RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
                   &size) != ERROR_SUCCESS)
    return strings;
  // Pairs: an empty target is a string of its own, so the list is read by
  // count, not up to the first empty string.
  size_t count = size / sizeof(wchar_t);
  for (size_t start = 0; start < count;) {
    std::wstring text(data.data() + start);
    strings.push_back(text);
    start += text.size() + 1;
  }
  // The list's closing empty string, and any the registry added after it.
  while (strings.size() % 2 || (strings.size() >= 2 && strings.back().empty() && strings[strings.size() - 2].empty()))
    strings.pop_back();
  return strings;
}

std::wstring PlainPath(const std::wstring& aNtPath) {
  return aNtPath.rfind(kNtPrefix, 0) == 0 ? aNtPath.substr(kNtPrefix.size()) : aNtPath;
}

}  // namespace

std::vector<std::wstring> PendingDeletions() {
  std::vector<std::wstring> operations = PendingOperations(), deletions;
  for (size_t i = 0; i + 1 < operations.size(); i += 2)
    if (operations[i + 1].empty()) deletions.push_back(PlainPath(operations[i]));
  return deletions;
}

// Asks aForget about each pending deletion, by its plain path, and drops those it accepts. Renames
// are kept without asking. When nothing was dropped the registry is not written at all.
void ForgetPendingDeletions(const std::function<bool(const std::wstring& aPath)>& aForget) {
  std::vector<std::wstring> operations = PendingOperations();
  std::wstring kept;
  bool changed = false;
  for (size_t i = 0; i + 1 < operations.size(); i += 2) {
    if (operations[i + 1].empty() && aForget(PlainPath(operations[i]))) {
      changed = true;
      continue;
    }
    // The stored form is kept, prefix included, and each string gets its own null, so an empty
    // target survives as a lone null.
    kept += operations[i] + L'\0' + operations[i + 1] + L'\0';
  }
  if (!changed) return;
  TOwnedKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS) return;
  if (kept.empty()) {
    RegDeleteValueW(key.Get(), kPendingOperations);
  } else {
    // A multi-string value ends with one more null after the null of its last string.
    kept += L'\0';
    RegSetValueExW(key.Get(), kPendingOperations, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                   static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
  }
}

// Compares text without regard to case and resolves nothing such as "..". The folder itself counts
// as inside. The character after the folder must be a backslash, so "C:\ab" is not in "C:\a" but
// "C:\A\x" is.
bool PathIsInFolder(const std::wstring& aPath, const std::wstring& aFolder) {
  const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
  return aPath.size() >= folder.size() && _wcsnicmp(aPath.c_str(), folder.c_str(), folder.size()) == 0 &&
         (aPath.size() == folder.size() || aPath[folder.size()] == L'\\');
}

// Looks the name up in the listing, with exact case, instead of opening it: a name holding "*" or
// "?" would act as a pattern in a search and cannot be opened through Windows paths.
bool FolderLists(const std::wstring& aFolder, const std::wstring& aName) {
  WIN32_FIND_DATAW data;
  std::wstring pattern = ExtendedLengthPath(IncludeTrailingPathDelimiter(aFolder)) + L"*";
  TOwnedFindHandle find(FindFirstFileW(pattern.c_str(), &data));
  if (!find) return false;
  do
    if (aName == data.cFileName) return true;
  while (FindNextFileW(find.Get(), &data));
  return false;
}

namespace {

// Adds paths relative to aRoot, each folder before its contents and marked by a trailing
// backslash: "sub\", then "sub\x". A folder that cannot be listed adds nothing.
void CollectTree(const std::wstring& aRoot, const std::wstring& aRelative, std::vector<std::wstring>& aFound) {
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((aRoot + aRelative + L"*").c_str(), &data));
  if (!find) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      aFound.push_back(aRelative + name);
      continue;
    }
    aFound.push_back(aRelative + name + L"\\");
    // Links to folders are listed but not entered, so a link that points back up the tree cannot
    // cause endless recursion.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) CollectTree(aRoot, aRelative + name + L"\\", aFound);
  } while (FindNextFileW(find.Get(), &data));
}

}  // namespace

std::vector<std::wstring> ListTree(const std::wstring& aFolder) {
  std::vector<std::wstring> found;
  CollectTree(ExtendedLengthPath(IncludeTrailingPathDelimiter(aFolder)), L"", found);
  return found;
}

// Lets a Linux program create the file, so the name may hold characters that Windows refuses. It
// needs Wine, and a name without double quotes, because it is placed between quotes on the command
// line.
TLinuxFile::TLinuxFile(const std::wstring& aFolder, const std::string& aName)
    : FUnixPath(UnixFileName(aFolder) + "/" + aName), FFolder(aFolder), FName(ToWide(aName)) {
  // Wine hands the arguments to a Linux program as they stand: no shell sees
  // the name, so "*" and "?" in it are plain characters.
  StartLinuxProgram(L"/bin/touch \"" + ToWide(FUnixPath) + L"\"");
  if (!WaitUntil([&] { return FolderLists(FFolder, FName); })) ADD_FAILURE() << "no file " << FUnixPath;
}

TLinuxFile::~TLinuxFile() {
  StartLinuxProgram(L"/bin/rm -f \"" + ToWide(FUnixPath) + L"\"");
  if (!WaitUntil([&] { return !FolderLists(FFolder, FName); })) ADD_FAILURE() << "the file " << FUnixPath << " stayed";
}

// Checks the condition before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last pause. It may be called many times and should be cheap to repeat.
bool WaitUntil(const std::function<bool()>& aCondition, DWORD aTimeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + aTimeoutMs;
  for (;;) {
    if (aCondition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(20);
  }
}

bool OpenFolderToEveryone(const std::wstring& aFolder) {
  const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
  if (RunningUnderWine()) {
    StartLinuxProgram(L"/bin/chmod 777 \"" + ToWide(UnixFileName(folder)) + L"\"");
  } else {
    EXPLICIT_ACCESSW everyone{};
    // GRANT_ACCESS adds to the rights already listed, and the inheritance flag passes the entry on
    // to files and folders inside.
    BuildExplicitAccessWithNameW(&everyone, const_cast<wchar_t*>(L"EVERYONE"), GENERIC_ALL, GRANT_ACCESS,
                                 SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    PACL list = nullptr;
    PACL newList = nullptr;
    // The old list points into this descriptor, which therefore has to live until the new list is
    // built from it. The new list is a separate allocation with its own owner.
    TOwnedLocalMemory descriptor;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, descriptor.Put()) != ERROR_SUCCESS ||
        SetEntriesInAclW(1, &everyone, list, &newList) != ERROR_SUCCESS)
      return false;
    TOwnedLocalMemory ownedList(newList);
    if (SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, newList, nullptr) != ERROR_SUCCESS)
      return false;
  }
  // Reads the list back instead of relying on the calls above, as chmod may still be running.
  // S-1-1-0 is the SID of Everyone, and the right to add files is the one looked for.
  return WaitUntil(
      [&] {
        bool isProtected = false;
        for (const TAccessEntry& entry : AccessEntriesOf(folder, isProtected))
          if (entry.Account == L"S-1-1-0" && entry.Type == ACCESS_ALLOWED_ACE_TYPE && (entry.Mask & FILE_ADD_FILE))
            return true;
        return false;
      },
      5000);
}

TFolderOpenedToEveryone::TFolderOpenedToEveryone(std::wstring aFolder)
    : FFolder(ExcludeTrailingPathDelimiter(aFolder)) {
  // On Windows the present list is saved first. If that fails the folder is not opened, since it
  // could not be put back later.
  if (!RunningUnderWine() &&
      GetNamedSecurityInfoW(FFolder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &FList,
                            nullptr, FDescriptor.Put()) != ERROR_SUCCESS)
    return;
  FOpened = OpenFolderToEveryone(FFolder);
}

// On Windows the saved list is written back, even when opening the folder failed halfway. Under
// Wine no earlier mode was saved, so write permission is simply taken from group and others.
TFolderOpenedToEveryone::~TFolderOpenedToEveryone() {
  if (RunningUnderWine()) {
    StartLinuxProgram(L"/bin/chmod go-w \"" + ToWide(UnixFileName(FFolder)) + L"\"");
  } else if (FDescriptor) {
    SetNamedSecurityInfoW(const_cast<wchar_t*>(FFolder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, FList, nullptr);
  }
}

// False means that the link could not be made or did not show up within five seconds. On Windows
// an account without administrator rights needs developer mode for this.
bool PlantFolderLink(const std::wstring& aLink, const std::wstring& aTarget) {
  const std::wstring link = ExcludeTrailingPathDelimiter(aLink);
  if (RunningUnderWine()) {
    // Linux paths here come from the prefix and hold no quote or space that
    // would need escaping; Wine splits the command line like a Windows one.
    StartLinuxProgram(L"/bin/ln -s \"" + ToWide(UnixFileName(aTarget)) + L"\" \"" + ToWide(UnixFileName(link)) + L"\"");
  } else if (!CreateSymbolicLinkW(link.c_str(), ExcludeTrailingPathDelimiter(aTarget).c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return false;
  }
  return WaitUntil([&] { return IsFolderLink(link); }, 5000);
}

bool PlantFileLink(const std::wstring& aLink, const std::wstring& aTarget) {
  if (RunningUnderWine())
    StartLinuxProgram(L"/bin/ln -s \"" + ToWide(UnixFileName(aTarget)) + L"\" \"" + ToWide(UnixFileName(aLink)) + L"\"");
  else if (!CreateSymbolicLinkW(aLink.c_str(), aTarget.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    return false;
  // Anything found at the path ends this wait, so the path should be free before the call.
  return WaitUntil([&] { return GetFileAttributesW(aLink.c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000);
}

// Succeeds when nothing is left at the path, which includes a link that was never there.
bool RemoveFileLink(const std::wstring& aLink) {
  if (RunningUnderWine())
    StartLinuxProgram(L"/bin/rm -f \"" + ToWide(UnixFileName(aLink)) + L"\"");
  else
    DeleteFileW(aLink.c_str());
  return WaitUntil([&] { return GetFileAttributesW(aLink.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5000);
}

bool RemoveFolderLink(const std::wstring& aLink) {
  const std::wstring link = ExcludeTrailingPathDelimiter(aLink);
  if (RunningUnderWine())
    StartLinuxProgram(L"/bin/rm -f \"" + ToWide(UnixFileName(link)) + L"\"");  // Wine's own calls would act on the target
  else
    RemoveDirectoryW(link.c_str());
  return WaitUntil([&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5000);
}

// Only a link that was really planted is removed later, so a failed attempt leaves whatever else
// lies at the path alone.
TFolderLink::TFolderLink(const std::wstring& aLink, const std::wstring& aTarget)
    : FLink(ExcludeTrailingPathDelimiter(aLink)), FPlanted(PlantFolderLink(aLink, aTarget)) {
  if (!FPlanted) ADD_FAILURE() << "no folder link at " << ToNarrow(FLink);
}

TFolderLink::~TFolderLink() {
  if (FPlanted && !RemoveFolderLink(FLink)) ADD_FAILURE() << "the link " << ToNarrow(FLink) << " stayed";
}

// Lets a test drop the link early. After success a further call, like the destructor, does
// nothing; after a failure FPlanted stays true and the destructor tries again.
bool TFolderLink::Remove() {
  FPlanted = FPlanted && !RemoveFolderLink(FLink);
  return !FPlanted;
}

// Creates the key when it is missing, and the key stays afterwards. The value is remembered as
// type and raw bytes, so one of any type can be put back exactly.
TSavedRegistryValue::TSavedRegistryValue(HKEY aRoot, const std::wstring& aKey, const std::wstring& aValueName)
    : FValueName(aValueName) {
  if (RegCreateKeyExW(aRoot, aKey.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, FKey.Put(),
                      nullptr) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open " << ToNarrow(aKey);
    FKey.Release();  // the call may have left anything there
    return;
  }
  DWORD size = 0;
  // This first query gets the size and shows whether the value exists; the second one fetches the
  // bytes.
  FHadValue = RegQueryValueExW(FKey.Get(), FValueName.c_str(), nullptr, &FType, nullptr, &size) == ERROR_SUCCESS;
  FData.resize(size);
  if (FHadValue)
    FHadValue = RegQueryValueExW(FKey.Get(), FValueName.c_str(), nullptr, &FType,
                                 reinterpret_cast<BYTE*>(FData.data()), &size) == ERROR_SUCCESS;
}

// Without a key there is nothing to undo. A value that did not exist before is deleted, so one set
// by the test does not stay behind.
TSavedRegistryValue::~TSavedRegistryValue() {
  if (!FKey) return;
  if (FHadValue)
    RegSetValueExW(FKey.Get(), FValueName.c_str(), 0, FType, reinterpret_cast<const BYTE*>(FData.data()),
                   static_cast<DWORD>(FData.size()));
  else
    RegDeleteValueW(FKey.Get(), FValueName.c_str());
}

// The size counts the closing null: "ab" takes (2 + 1) * 2 = 6 bytes. Returns false when the key
// could not be opened.
bool TSavedRegistryValue::Set(const std::wstring& aValue, DWORD aType) {
  return FKey && RegSetValueExW(FKey.Get(), FValueName.c_str(), 0, aType, reinterpret_cast<const BYTE*>(aValue.c_str()),
                                static_cast<DWORD>((aValue.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Saves the value under both keys: "User Shell Folders" holds the setting, "Shell Folders" the
// resolved path.
TUserShellFolder::TUserShellFolder(const std::wstring& aValueName, HKEY aRoot)
    : FFound(aRoot, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", aValueName),
      FAsked(aRoot, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", aValueName) {}

TScratchDrive::TScratchDrive(const std::wstring& aFolder) {
  if (!RunningUnderWine()) return;
  // "C:\" is "<prefix>/dosdevices/c:/" to Wine; the letters live beside it.
  std::string drive = UnixFileName(L"C:\\");
  while (!drive.empty() && drive.back() == '/') drive.pop_back();
  // From "/p/dosdevices/c:" the part up to the slash is kept for the new link. A name that does
  // not end in "c:" shows that this is not the folder of drive letters.
  const size_t slash = drive.rfind('/');
  if (slash == std::string::npos || drive.substr(slash + 1) != "c:") {
    ADD_FAILURE() << "no dosdevices folder beside " << drive;
    return;
  }
  // Bit 0 stands for A, so Y is bit 24. The search runs down from Y to M and stops at the first
  // letter whose bit is clear.
  const DWORD used = GetLogicalDrives();
  for (wchar_t letter = L'Y'; letter >= L'M' && !FLetter; --letter)
    if (!(used & (1u << (letter - L'A')))) FLetter = letter;
  if (!FLetter) {
    ADD_FAILURE() << "no free drive letter";
    return;
  }
  FLink = drive.substr(0, slash + 1) + static_cast<char>(FLetter - L'A' + 'a') + ":";
  StartLinuxProgram(L"/bin/ln -s \"" + ToWide(UnixFileName(aFolder)) + L"\" \"" + ToWide(FLink) + L"\"");
  const std::wstring root = std::wstring(1, FLetter) + L":\\";
  if (!WaitUntil([&] { return GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
    ADD_FAILURE() << "the drive " << ToNarrow(root) << " did not appear";
    // The letter is cleared but FLink is kept, so the destructor still removes a link that appears
    // late.
    FLetter = 0;
  }
}

TScratchDrive::~TScratchDrive() {
  // An empty FLink means that no link was ever attempted, as on Windows.
  if (FLink.empty()) return;
  StartLinuxProgram(L"/bin/rm -f \"" + ToWide(FLink) + L"\"");
  const std::wstring root = std::wstring(1, FLetter ? FLetter : L'?') + L":\\";
  if (FLetter && !WaitUntil([&] { return GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES; }))
    ADD_FAILURE() << "the drive link " << FLink << " stayed";
}

// Returns the path with a trailing backslash and does not create the folder. Throws ETestSandbox
// when the system names no folder on a drive letter.
std::wstring SettingsFolder() {
  wchar_t data[MAX_PATH] = {};
  const HRESULT result = SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, data);
  if (FAILED(result) || data[1] != L':') {
    std::ostringstream reason;
    reason << "no common application-data folder: 0x" << std::hex << result;
    throw ETestSandbox(reason.str());
  }
  return IncludeTrailingPathDelimiter(data) + L"HelmEquipment\\";
}

std::wstring SettingsFile() { return SettingsFolder() + L"Settings.ini"; }

namespace {

constexpr wchar_t kLanguageSection[] = L"ML";
constexpr wchar_t kLanguageKey[] = L"!DefaultLanguage";

}  // namespace

TStoredLanguage::TStoredLanguage() {
  // A value no stored language has tells a missing key from an empty one.
  constexpr wchar_t missing[] = L"\x1F";
  wchar_t value[64] = {};
  GetPrivateProfileStringW(kLanguageSection, kLanguageKey, missing, value, 64, SettingsFile().c_str());
  // FFound stays unset when the key was missing, which tells the destructor to delete the key
  // instead of writing a value back.
  if (std::wstring(value) != missing) FFound = value;
}

// An exception leaving a destructor would end the whole test program, so ETestSandbox is caught
// and recorded as a test failure.
TStoredLanguage::~TStoredLanguage() {
  try {
    if (FFound)
      Set(*FFound);
    else if (FileExists(SettingsFile()))
      WritePrivateProfileStringW(kLanguageSection, kLanguageKey, nullptr, SettingsFile().c_str());
  } catch (const ETestSandbox& e) {
    ADD_FAILURE() << "the stored language is not put back: " << e.what();
  }
}

std::wstring TStoredLanguage::Get() {
  wchar_t value[64] = {};
  GetPrivateProfileStringW(kLanguageSection, kLanguageKey, L"", value, 64, SettingsFile().c_str());
  return value;
}

void TStoredLanguage::Set(const std::wstring& aValue) {
  // WritePrivateProfileStringW can create the file but not its folder, so the folder has to come
  // first.
  ForceDirectories(SettingsFolder());
  WritePrivateProfileStringW(kLanguageSection, kLanguageKey, aValue.c_str(), SettingsFile().c_str());
}
