#include "ProgramPaths.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "Handles.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

std::wstring Environment(const wchar_t* aName) {
  wchar_t value[MAX_PATH * 2] = {};
  DWORD length = GetEnvironmentVariableW(aName, value, MAX_PATH * 2);
  return std::wstring(value, length);
}

}  // namespace

TEST(ProgramPaths, SpecialFoldersEndInOneBackslash) {
  struct TCase {
    WORD CSIDL;
    std::wstring Expected;
  };
  const TCase cases[] = {
      {CSIDL_PROGRAM_FILES, Environment(L"ProgramFiles") + L"\\"},
      {CSIDL_APPDATA, Environment(L"APPDATA") + L"\\"},
      {CSIDL_COMMON_APPDATA, Environment(L"ProgramData") + L"\\"},
  };
  for (const TCase& c : cases) {
    ASSERT_GT(c.Expected.size(), 1u);
    EXPECT_TRUE(SameText(GetSpecialFolder(c.CSIDL), c.Expected))
        << ToNarrow(GetSpecialFolder(c.CSIDL)) << " for " << c.CSIDL;
  }
}

TEST(ProgramPaths, AFolderGivenWithItsBackslashKeepsJustTheOne) {
  TTempFolder temp;
  TUserShellFolder music(L"My Music");
  struct TCase {
    std::wstring Registered;
    std::wstring Expected;
  };
  const TCase cases[] = {
      {L"C:\\", L"C:\\"},
      {temp / L"music\\", temp / L"music\\"},
      {temp / L"made\\here", temp / L"made\\here\\"},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(music.Set(c.Registered));
    EXPECT_EQ(GetSpecialFolder(CSIDL_MYMUSIC), c.Expected);
    EXPECT_TRUE(DirectoryExists(c.Expected)) << "not created: " << ToNarrow(c.Expected);
  }
}

TEST(ProgramPaths, AFolderThatIsNotThereGivesTheUsersApplicationData) {
  const std::wstring appData = IncludeTrailingPathDelimiter(Environment(L"APPDATA"));
  ASSERT_GT(appData.size(), 1u);
  // Virtual folders without a path, and a number that names no folder at all.
  for (WORD csidl : {WORD(CSIDL_CONNECTIONS), WORD(CSIDL_BITBUCKET), WORD(0xFF)})
    EXPECT_TRUE(SameText(GetSpecialFolder(csidl), appData)) << ToNarrow(GetSpecialFolder(csidl)) << " for " << csidl;
}

// Neither the folder nor the user's application data (both registered as a
// path through a file): the caller is told, where it once got the temporary
// folder, or a path on whatever drive was current.
TEST(ProgramPaths, WithoutTheFolderAndItsFallbackTheCallerIsTold) {
  TUserShellFolder music(L"My Music"), appData(L"AppData");
  TTempFolder temp;
  WriteTextFile(temp / L"file", "a file where a folder should be");
  ASSERT_TRUE(music.Set(temp / L"file\\folder"));
  ASSERT_TRUE(appData.Set(temp / L"file\\folder"));
  for (WORD csidl : {WORD(CSIDL_MYMUSIC), WORD(CSIDL_APPDATA)}) {
    try {
      std::wstring folder = GetSpecialFolder(csidl);
      ADD_FAILURE() << "no failure, but " << ToNarrow(folder) << " for " << csidl;
    } catch (const EOSError& e) {
      EXPECT_NE(e.ErrorCode(), 0u);
    }
  }
}

TEST(ProgramPaths, AFolderThatMustBeTheRealOneRaisesWhyTheShellCannotGiveIt) {
  EXPECT_TRUE(SameText(GetSpecialFolderOrRaise(CSIDL_PROGRAM_FILES), Environment(L"ProgramFiles") + L"\\"));
  TUserShellFolder music(L"My Music");
  TTempFolder temp;
  WriteTextFile(temp / L"file", "a file where a folder should be");
  struct TCase {
    const char* Case;
    WORD CSIDL;
    std::wstring Registered;  // for CSIDL_MYMUSIC
  };
  const TCase cases[] = {
      {"a virtual folder", CSIDL_BITBUCKET, L""},
      {"no folder at all", 0xFF, L""},
      {"an empty path", CSIDL_MYMUSIC, L""},
      {"a path through a file", CSIDL_MYMUSIC, temp / L"file\\music"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    if (c.CSIDL == CSIDL_MYMUSIC) {
      ASSERT_TRUE(music.Set(c.Registered));
    }
    try {
      std::wstring folder = GetSpecialFolderOrRaise(c.CSIDL);
      ADD_FAILURE() << "no failure, but " << ToNarrow(folder);
    } catch (const EOSError& e) {
      EXPECT_NE(e.ErrorCode(), 0u);
      EXPECT_EQ(e.Message(), L"System Error.  Code: " + std::to_wstring(e.ErrorCode()) + L".\r\n" +
                                 SysErrorMessage(e.ErrorCode()));
    }
  }
}

namespace {

// Test double of the shell's answer: My Music is whatever the row says, any
// other folder is the shell's own. A path without its drive cannot be had
// from the shell for real: registered, Wine's shell creates what it names on
// the current drive, outside any sandbox.
std::wstring GMusicAnswer;
BOOL WINAPI ShellAnswerDouble(HWND aOwner, LPWSTR aBuffer, int aCSIDL, BOOL aCreate) {
  if (aCSIDL != CSIDL_MYMUSIC) return SHGetSpecialFolderPathW(aOwner, aBuffer, aCSIDL, aCreate);
  GMusicAnswer.copy(aBuffer, MAX_PATH);
  aBuffer[std::min<size_t>(GMusicAnswer.size(), MAX_PATH)] = L'\0';
  return TRUE;
}

}  // namespace

// Only a path that names its place by itself is taken from the shell; one
// without its drive, or relative to a drive's current folder, would name
// whatever lies there when it is used. Refused, it is replaced by the user's
// application data, or raised where nothing may take its place.
TEST(ProgramPaths, OnlyAFullPathIsTakenFromTheShell) {
  const std::wstring appData = IncludeTrailingPathDelimiter(Environment(L"APPDATA"));
  ASSERT_GT(appData.size(), 1u);
  struct TCase {
    const wchar_t* Answer;
    bool Taken;
  };
  const TCase cases[] = {
      {L"C:x", false},   // relative to the drive's current folder
      {L"C:", false},    // the drive's current folder
      {L"\\x", false},   // on the current drive
      {L"x", false},     // in the current folder
      {L"C:\\x", true},
      {L"c:\\x", true},
      {L"\\\\srv\\share", true},
  };
  SetSpecialFolderSource(ShellAnswerDouble);
  TScopeExit restore([] { SetSpecialFolderSource(nullptr); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Answer));
    GMusicAnswer = c.Answer;
    const std::wstring taken = std::wstring(c.Answer) + L"\\";
    EXPECT_EQ(GetSpecialFolder(CSIDL_MYMUSIC), c.Taken ? taken : appData);
    try {
      const std::wstring folder = GetSpecialFolderOrRaise(CSIDL_MYMUSIC);
      EXPECT_TRUE(c.Taken) << "taken as a full path";
      EXPECT_EQ(folder, taken);
    } catch (const EOSError& e) {
      EXPECT_FALSE(c.Taken) << "refused: error " << e.ErrorCode();
      EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    }
  }
}

namespace {

struct TProbeReport {
  std::wstring Name, NameOnly, Path, Version;
  bool VistaOrLater = false;
};

// Copies the probe program to aFolder as aFileName, runs the copy and reads
// back what it found out about itself.
TProbeReport RunProbeAs(const std::wstring& aFolder, const std::wstring& aFileName) {
  std::wstring program = aFolder + aFileName;
  std::wstring reportFile = aFolder + L"report.txt";
  DeleteFileW(reportFile.c_str());
  if (!CopyFileW((TestBinFolder() + L"paths_probe.exe").c_str(), program.c_str(), FALSE))
    ADD_FAILURE() << "cannot copy the probe: " << GetLastError();
  EXPECT_EQ(RunProgramAndWait(program, L"\"" + reportFile + L"\""), 0u) << ToNarrow(program);
  std::vector<std::wstring> lines;
  std::wstring text = ToWide(ReadTextFile(reportFile));
  for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (lines.size() != 5) {
    ADD_FAILURE() << "report of " << ToNarrow(program) << ": " << ToNarrow(text);
    return {};
  }
  return {lines[0], lines[1], lines[2], lines[3], lines[4] == L"1"};
}

// Makes Wine report another Windows version to the programs of one file name.
class TWineVersionFor {
public:
  TWineVersionFor(const std::wstring& aFileName, const wchar_t* aVersion)
      : FKeyName(L"Software\\Wine\\AppDefaults\\" + aFileName) {
    TOwnedKey key;
    RegCreateKeyExW(HKEY_CURRENT_USER, FKeyName.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(), nullptr);
    RegSetValueExW(key.Get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(aVersion),
                   static_cast<DWORD>((wcslen(aVersion) + 1) * sizeof(wchar_t)));
  }
  ~TWineVersionFor() { RegDeleteTreeW(HKEY_CURRENT_USER, FKeyName.c_str()); }
  TWineVersionFor(const TWineVersionFor&) = delete;
  TWineVersionFor& operator=(const TWineVersionFor&) = delete;

private:
  std::wstring FKeyName;
};

}  // namespace

TEST(ProgramPaths, NameAndFolderOfTheRunningProgram) {
  TTempFolder temp;
  const std::wstring folder = temp / L"my tools.v2\\";
  ForceDirectories(folder);
  struct TCase {
    const wchar_t* FileName;
    const wchar_t* NameOnly;
  };
  const TCase cases[] = {
      {L"my.setup.exe", L"my.setup"},
      {L"noext", L"noext"},
      {L"Uninstall.EXE", L"Uninstall"},
      {L"Удаление.exe", L"Удаление"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.FileName));
    TProbeReport report = RunProbeAs(folder, c.FileName);
    EXPECT_EQ(report.Name, folder + c.FileName);
    EXPECT_EQ(report.NameOnly, c.NameOnly);
    EXPECT_EQ(report.Path, folder);
  }
}

namespace {

// A program path longer than MAX_PATH, as Windows runs programs from such
// folders and Wine does not. The double answers as the system does: a buffer
// too small gets what fits, and the answer is the buffer's size.
std::wstring GLongPath;
DWORD WINAPI LongModuleFileName(HMODULE, LPWSTR aBuffer, DWORD aSize) {
  const size_t copied = std::min<size_t>(GLongPath.size(), aSize);
  std::copy_n(GLongPath.begin(), copied, aBuffer);
  if (copied < aSize) {
    aBuffer[copied] = L'\0';
    return static_cast<DWORD>(copied);
  }
  aBuffer[aSize - 1] = L'\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return aSize;
}

}  // namespace

TEST(ProgramPaths, APathLongerThanTheFirstBufferComesBackWhole) {
  for (size_t length : {size_t(MAX_PATH + 1), size_t(MAX_PATH + 2), size_t(MAX_PATH + 3), size_t(1000), size_t(32000)}) {
    const std::wstring folder = L"C:\\" + std::wstring(length - 18, L'д') + L"\\";
    GLongPath = folder + L"long.setup.exe";
    ASSERT_EQ(GLongPath.size(), length);
    SetModuleFileNameSource(LongModuleFileName);
    EXPECT_EQ(GetProgramName(), GLongPath) << length;
    EXPECT_EQ(GetProgramName(true), L"long.setup") << length;
    EXPECT_EQ(GetProgramPath(), folder) << length;
    SetModuleFileNameSource(nullptr);
  }
  EXPECT_EQ(GetProgramName(), TestBinFolder() + L"base_tests.exe");
}

TEST(ProgramPaths, VistaOrLaterFollowsTheReportedVersion) {
  if (!RunningUnderWine()) GTEST_SKIP() << "only Wine can report another version to one program";
  TTempFolder temp;
  struct TCase {
    const wchar_t* WineVersion;
    const wchar_t* Reported;
    bool VistaOrLater;
  };
  const TCase cases[] = {
      {L"winxp64", L"5.2 2", false},
      {L"vista", L"6.0 2", true},
      {L"win7", L"6.1 2", true},
      {L"win10", L"10.0 2", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.WineVersion));
    std::wstring fileName = std::wstring(L"os-") + c.WineVersion + L".exe";
    TWineVersionFor version(fileName, c.WineVersion);
    TProbeReport report = RunProbeAs(temp.Path(), fileName);
    EXPECT_EQ(report.Version, c.Reported);
    EXPECT_EQ(report.VistaOrLater, c.VistaOrLater);
  }
}

TEST(ProgramPaths, VersionRecordIsZeroedBeforeTheQuery) {
  OSVERSIONINFOW info;
  memset(&info, 0xAB, sizeof(info));
  GetOSVersionInfo(info);
  EXPECT_EQ(info.dwOSVersionInfoSize, 276u);
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  size_t end = wcsnlen(info.szCSDVersion, 128);
  ASSERT_LT(end, 128u);
  for (size_t i = end; i < 128; ++i) EXPECT_EQ(info.szCSDVersion[i], L'\0') << i;
}

namespace {

const wchar_t* const StoppedServiceName = L"UninstallPathsTestStopped";

void DeleteServiceNamed(SC_HANDLE aManager, const wchar_t* aName) {
  TOwnedServiceHandle service(OpenServiceW(aManager, aName, DELETE));
  if (service) DeleteService(service.Get());
}

// Starts the service when it is not running and waits up to ten seconds for it.
bool EnsureRunning(SC_HANDLE aManager, const wchar_t* aName) {
  TOwnedServiceHandle service(OpenServiceW(aManager, aName, SERVICE_START | SERVICE_QUERY_STATUS));
  if (!service) return false;
  SERVICE_STATUS status{};
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (!QueryServiceStatus(service.Get(), &status)) return false;
    if (status.dwCurrentState == SERVICE_RUNNING) return true;
    if (status.dwCurrentState == SERVICE_STOPPED) StartServiceW(service.Get(), 0, nullptr);
    Sleep(20);
  }
  return false;
}

}  // namespace

TEST(ProgramPaths, ServiceStatusIsTheStateOrMinusOne) {
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  ASSERT_TRUE(manager);
  DeleteServiceNamed(manager.Get(), StoppedServiceName);
  // A service that was never started: its binary is never run.
  TOwnedServiceHandle stopped(CreateServiceW(manager.Get(), StoppedServiceName, StoppedServiceName, SERVICE_ALL_ACCESS,
                                             SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                             (L"\"" + TestBinFolder() + L"paths_probe.exe\"").c_str(), nullptr, nullptr,
                                             nullptr, nullptr, nullptr));
  ASSERT_TRUE(stopped) << GetLastError();
  TScopeExit deleteOnExit([&stopped] { DeleteService(stopped.Get()); });
  ASSERT_TRUE(EnsureRunning(manager.Get(), L"RpcSs"));

  struct TCase {
    const wchar_t* Name;
    int Expected;
  };
  const TCase cases[] = {
      {L"UninstallPathsTestNoSuchService", -1},
      {L"", -1},
      {StoppedServiceName, SERVICE_STOPPED},
      {L"RpcSs", SERVICE_RUNNING},
  };
  for (const TCase& c : cases) EXPECT_EQ(GetServiceStatus(c.Name), c.Expected) << ToNarrow(c.Name);
}
