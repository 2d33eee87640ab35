// The removal end to end: the real uninstall.exe against the demo product
// installed in the prefix the way the product's installer installs it.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "FolderTree.h"
#include "Handles.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "common/ProductConstants.h"
#include "ProgramPaths.h"
#include "common/ProductFixture_test.h"
#include "ScopeExit.h"
#include "ScreenCapture.h"
#include "common/PrivateFolder.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowFonts.h"
#include "WindowProbe.h"

namespace {

class Removal : public testing::Test {
protected:
  void SetUp() override { CleanProduct(); }
  void TearDown() override { CleanProduct(); }

  static void Clean() { CleanProduct(); }
  static void Install(const std::wstring& aArguments = L"") { InstallProduct(aArguments); }

  // The program of the build, run from outside the product folder.
  static std::wstring Uninstaller() { return L"\"" + TestBinFolder() + L"uninstall.exe\""; }
  // The copy in the product folder, as the list of installed programs runs it.
  static std::wstring InstalledUninstaller() { return L"\"" + ProductFolder() + L"uninstall.exe\""; }

  static void RemoveBothServices() {
    ASSERT_TRUE(RemoveService(kMainServiceName));
    ASSERT_TRUE(RemoveService(kSentinelServiceName));
  }
};

// Runs aCommandLine to its end; true in aDialogSeen when it showed a dialog.
DWORD RunWatchingForDialogs(const std::wstring& aCommandLine, bool& aDialogSeen) {
  TProgramRun run(aCommandLine);
  aDialogSeen = run.ShowsWindowBeforeExit(L"#32770");
  return run.WaitForExit();
}

constexpr COLORREF kFrameGrey = RGB(181, 181, 181);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kPixelsThatMayDiffer = 40;  // of 47244; a heading of another weight changes over 300

// Whether the process aProcessId has loaded the library aName.
bool HasLoaded(DWORD aProcessId, const wchar_t* aName) {
  TOwnedKernelHandle modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, aProcessId));
  MODULEENTRY32W module{};
  module.dwSize = sizeof(module);
  for (BOOL more = modules && Module32FirstW(modules.Get(), &module); more; more = Module32NextW(modules.Get(), &module))
    if (SameText(module.szModule, aName)) return true;
  return false;
}

// The main service's stop, during which the splash stays up: long enough for
// a loaded machine to look at the window in the meantime.
const std::wstring kSlowStop = L"/slowstop:10000";

// Whether the splash has been painted: its frame shows, and nothing changed
// since the last look (the program handles messages in one pass only).
std::function<bool()> PaintedOnce(HWND aSplash) {
  return [aSplash, previous = TPixels()]() mutable {
    TPixels shot = CaptureClientArea(aSplash);
    const bool painted = !shot.Empty() && shot.Pixel(0, 0) == kFrameGrey && shot.Bits == previous.Bits;
    previous = std::move(shot);
    return painted;
  };
}

// The system folder, ending in "\\".
std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetSystemDirectoryW(folder, MAX_PATH + 1);
  return IncludeTrailingPathDelimiter(folder);
}

// What aCommandLine prints to its standard output once it has ended (within
// 60 s), byte for byte.
std::string OutputOf(const std::wstring& aCommandLine) {
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  TOwnedKernelHandle read, write;
  // Room for the whole output, so that the program never waits for the reader.
  if (!CreatePipe(read.Put(), write.Put(), &inheritable, 1 << 20)) {
    ADD_FAILURE() << "no pipe: " << GetLastError();
    return {};
  }
  SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = write.Get();
  TStartedProcess started = StartProcess(
      aCommandLine, TStartOptions{.CreationFlags = CREATE_NO_WINDOW, .InheritHandles = true, .StartupInfo = &startup});
  write.Reset();
  if (!started) {
    ADD_FAILURE() << "cannot start " << ToNarrow(aCommandLine) << ": " << GetLastError();
    return {};
  }
  EXPECT_NE(WaitForExitCode(started.Process.Get(), 60000), static_cast<DWORD>(STILL_ACTIVE)) << ToNarrow(aCommandLine);
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (PeekNamedPipe(read.Get(), nullptr, 0, nullptr, &got, nullptr) && got > 0 &&
         ReadFile(read.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0)
    output.append(buffer, got);
  return output;
}

}  // namespace

TEST_F(Removal, TakesTheWholeProductOffTheMachine) {
  // The entry and the folder the product's own installer makes, as a 32-bit
  // program sees them, spelled out here: the program and the demo installer
  // share their constants, so a wrong name there would pass everywhere else.
  const std::wstring folder = GetSpecialFolder(CSIDL_PROGRAM_FILESX86) + L"Keepcase\\";
  const auto entryExists = [] {
    TOwnedKey key;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane Suite", 0,
                         KEY_READ | KEY_WOW64_32KEY, key.Put()) == ERROR_SUCCESS;
  };
  Install();
  ASSERT_TRUE(entryExists());
  ASSERT_TRUE(FileExists(folder + L"Pavlar.exe"));
  ASSERT_EQ(ServiceCurrentState(kMainServiceName), static_cast<DWORD>(SERVICE_RUNNING));
  ASSERT_TRUE(FileExists(ProductFolder() + L"Data\\Reports\\2026\\december.txt"));  // read-only
  ASSERT_TRUE(FileExists(ProductFolder() + L"Data\\Cache\\index.bin"));            // hidden
  EXPECT_EQ(RunAndWait(Uninstaller()), 0u);
  ExpectProductGone();
  EXPECT_TRUE(ProductDeletionsPending().empty());
  EXPECT_TRUE(PrivateFolders().empty()) << "run from outside the product folder, nothing of the program moves";
  EXPECT_FALSE(entryExists());
  EXPECT_FALSE(DirectoryExists(folder));
}

TEST_F(Removal, AProductNeverInstalledIsNoFailure) {
  EXPECT_EQ(RunAndWait(Uninstaller()), 0u);
  ExpectProductGone();
}

TEST_F(Removal, StoppedServicesAreDeletedAllTheSame) {
  Install(L"/stopped");
  ASSERT_EQ(ServiceCurrentState(kMainServiceName), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(RunAndWait(Uninstaller()), 0u);
  ExpectProductGone();
}

TEST_F(Removal, AServiceThatLingersWithItsOwnFileLetsGoInTime) {
  // The main service still holds its executable for 3 s after it reported
  // stopped; one of the later attempts on the file succeeds.
  Install(L"\"/hold:" + ProductFolder() + L"Pavlar.exe\" /linger:3000");
  EXPECT_EQ(RunAndWait(Uninstaller()), 0u);
  ExpectProductGone();
}

// Each row takes away some of the product behind the program's back, as an
// earlier run that stopped half-way or an administrator would, and runs the
// real program: it takes off whatever it finds, and 0 means nothing remains.
TEST_F(Removal, WhateverAnEarlierRunLeftIsTakenOffAndZeroMeansNothingRemains) {
  struct TCase {
    const char* Name;
    std::function<void()> TakeAway;
  };
  const TCase cases[] = {
      {"the main service missing, the sentinel running and holding its file",
       [] { ASSERT_TRUE(RemoveService(kMainServiceName)); }},
      {"the sentinel missing", [] { ASSERT_TRUE(RemoveService(kSentinelServiceName)); }},
      {"both services missing, the files there", [] { RemoveBothServices(); }},
      {"only the key left",
       [] {
         RemoveBothServices();
         RemoveTree(ProductFolder());
       }},
      {"only the folder left",
       [] {
         RemoveBothServices();
         DeleteProductKey();
       }},
      {"the main service running with its start type set to disabled",
       [] { SetRegisteredStartType(kMainServiceName, SERVICE_DISABLED); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Clean();
    Install();
    c.TakeAway();
    if (OpenServiceError(kSentinelServiceName) == 0) {
      ASSERT_EQ(ServiceCurrentState(kSentinelServiceName), static_cast<DWORD>(SERVICE_RUNNING));
    }

    EXPECT_EQ(RunAndWait(Uninstaller()), 0u);

    ExpectProductGone();
  }
}

// Run as the list of installed programs runs it, the program moves its own
// file and language folder into its private folder and removes the emptied
// product folder itself before it ends: nothing acts on the product after the
// exit code has been read, and nothing waits for it.
TEST_F(Removal, StartedFromTheProductFolderTheFolderIsGoneWhenTheExitCodeIsRead) {
  Install();
  ASSERT_TRUE(FileExists(ProductFolder() + L"uninstall\\English.txt"));  // its language folder
  bool dialogSeen = false;
  EXPECT_EQ(RunWatchingForDialogs(InstalledUninstaller(), dialogSeen), 0u);
  EXPECT_FALSE(DirectoryExists(ProductFolder())) << "still there when the exit code was read";
  EXPECT_FALSE(dialogSeen);
  ExpectProductGone();
  EXPECT_TRUE(ProductDeletionsPending().empty());

  // The program's file waits for the restart in one new folder beside the
  // product folder, scheduled there, the folder itself last; its language
  // folder, which nothing holds, is gone.
  const std::vector<std::wstring> folders = PrivateFolders();
  ASSERT_EQ(folders.size(), 1u);
  const std::wstring& parts = folders[0];
  std::vector<std::wstring> listed = ListTree(parts);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, std::vector<std::wstring>{L"1-uninstall.exe"});
  EXPECT_EQ(PrivateFolderDeletionsPending(), (std::vector<std::wstring>{parts + L"\\1-uninstall.exe", parts}));
}

// The uninstaller's parts move out, and the product folder goes, only after a
// removal that succeeded; after 1603 everything of the uninstaller stays, so
// that the removal can be run again, and nothing is scheduled.
TEST_F(Removal, TheUninstallerTakesItselfOffOnlyAfter0Or3010) {
  struct TCase {
    const char* Name;
    const wchar_t* InstallArguments;
    bool HoldAFile;
    DWORD ExitCode;
  };
  const TCase cases[] = {
      {"removed", L"", false, 0},
      {"a product file held", L"", true, 3010},
      {"a service that refuses to stop", L"/refusestop", false, 1603},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Clean();
    Install(c.InstallArguments);
    std::optional<THeldFile> holder;
    if (c.HoldAFile) holder.emplace(ProductFolder() + L"Data\\licenses.db");

    EXPECT_EQ(RunAndWait(InstalledUninstaller() + L" /quiet"), c.ExitCode);
    // A part that something took off after the exit would be gone within this
    // time; what is tested is that nothing happens, so there is no state to
    // wait for.
    if (c.ExitCode == 1603) Sleep(1000);

    const bool succeeded = c.ExitCode != 1603;
    EXPECT_EQ(FileExists(ProductFolder() + L"uninstall.exe"), !succeeded);
    EXPECT_EQ(FileExists(ProductFolder() + L"uninstall\\English.txt"), !succeeded);
    EXPECT_EQ(PrivateFolders().size(), succeeded ? 1u : 0u);
    EXPECT_EQ(PrivateFolderDeletionsPending().size(), succeeded ? 2u : 0u);
    if (!succeeded) {
      EXPECT_TRUE(ProductDeletionsPending().empty());
    }
  }
}

// Wine's own list of installed programs, a real client of the entry: it reads
// the Uninstall keys of both views as Windows' list does.
TEST_F(Removal, TheListOfInstalledProgramsShowsTheEntryAndRemovesTheProductThroughIt) {
  const std::wstring list = L"\"" + SystemFolder() + L"uninstaller.exe\"";
  if (!FileExists(SystemFolder() + L"uninstaller.exe")) GTEST_SKIP() << "Wine's list of installed programs";
  Install();
  // "key|||name" lines, the name in Russian as the installer registered it
  // ("Орвантис: Сервер ДКР"). The list prints through a code page without
  // Cyrillic letters (a console's code page set to UTF-8 changes nothing), so
  // each of them arrives as "?"; the rest of the line is exact.
  const std::string listed = OutputOf(list + L" --list");
  EXPECT_NE(("\n" + listed).find("\nCorvane Suite|||????????: ?????? ???\r\n"), std::string::npos) << listed;

  EXPECT_EQ(RunAndWait(list + L" --remove \"Corvane Suite\""), 0u);
  // The program runs from the product folder and takes itself off through its
  // helper once it has ended.
  EXPECT_TRUE(WaitUntil([] { return !DirectoryExists(ProductFolder()); }, 60000)) << "the product folder stays";
  ExpectProductGone();
  EXPECT_TRUE(ProductDeletionsPending().empty());
  EXPECT_EQ(OutputOf(list + L" --list").find("Corvane Suite"), std::string::npos) << "the entry is gone";
}

// Wine keeps only an approximation of an access list, so this looks at the one
// the program asks the system for. Who runs the program cannot be varied
// here (Wine runs everything as one administrator), so the folder's place is
// checked on a real run: beside the product folder, never under a temporary
// folder that the user who started the run may write to.
TEST(PrivateFolder, OnlyTheSystemAndTheAdministratorsMayEnterItAndItLiesBesideTheProductFolder) {
  TOwnedLocalMemory descriptor = PrivateFolderSecurity();
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.Get(), &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the Program Files folder";
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.Get(), &present, &acl, &defaulted));
  ASSERT_TRUE(present && acl);
  BYTE system[SECURITY_MAX_SID_SIZE], administrators[SECURITY_MAX_SID_SIZE], high[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof(system), administratorsSize = sizeof(administrators), highSize = sizeof(high);
  CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &systemSize);
  CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &administratorsSize);
  CreateWellKnownSid(WinHighLabelSid, nullptr, high, &highSize);
  const PSID expected[] = {system, administrators};
  ASSERT_EQ(acl->AceCount, 2) << "no entry for the user who runs the program";
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(ace->Mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
    EXPECT_TRUE(EqualSid(&ace->SidStart, expected[i])) << "entry " << i;
  }
  PACL sacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorSacl(descriptor.Get(), &present, &sacl, &defaulted));
  ASSERT_TRUE(present && sacl && sacl->AceCount == 1);
  SYSTEM_MANDATORY_LABEL_ACE* label = nullptr;
  ASSERT_TRUE(GetAce(sacl, 0, reinterpret_cast<void**>(&label)));
  EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
  EXPECT_EQ(label->Mask, static_cast<ACCESS_MASK>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
  EXPECT_TRUE(EqualSid(&label->SidStart, high)) << "a high integrity label";

  CleanProduct();
  TScopeExit clean([] { CleanProduct(); });
  InstallProduct();
  ASSERT_EQ(RunAndWait(L"\"" + ProductFolder() + L"uninstall.exe\" /quiet"), 0u);
  const std::vector<std::wstring> folders = PrivateFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(ExtractFilePath(folders[0]), ExtractFilePath(ExcludeTrailingPathDelimiter(ProductFolder())));
  // The folder as made carries that list, not what Program Files passes on
  // (everyone may read there). Wine keeps of it what Unix permissions hold
  // (TestSupport.h): the system, and the owner, the one account it runs as.
  bool isProtected = false;
  const std::vector<TAccessEntry> stored = AccessEntriesOf(folders[0], isProtected);
  if (!RunningUnderWine()) {
    EXPECT_TRUE(isProtected) << "nothing inherited from the Program Files folder";
  }
  std::vector<std::wstring> allowed = {L"S-1-5-18", L"S-1-5-32-544"};  // the system, the Administrators group
  if (RunningUnderWine()) allowed.push_back(ProcessUserSidText());
  EXPECT_FALSE(stored.empty());
  for (const TAccessEntry& entry : stored) {
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), entry.Account), allowed.end()) << ToNarrow(entry.Account);
    EXPECT_EQ(entry.Type, ACCESS_ALLOWED_ACE_TYPE);
  }
  wchar_t temp[MAX_PATH + 1] = {}, windows[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  GetWindowsDirectoryW(windows, MAX_PATH + 1);
  for (const std::wstring& folder : {std::wstring(temp), IncludeTrailingPathDelimiter(windows) + L"Temp"})
    EXPECT_FALSE(PathIsInFolder(folders[0], folder)) << ToNarrow(folder);
}

// A program still running from the product folder: its file cannot be
// deleted, but it moves into the private folder, where the restart deletes
// it; nothing is scheduled by a name a new installation may use again.
TEST_F(Removal, AProgramStillRunningFromTheProductFolderWaitsInThePrivateFolder) {
  Install();
  ASSERT_TRUE(ForceDirectories(ProductFolder() + L"Tools"));
  const std::wstring tool = ProductFolder() + L"Tools\\report.exe";
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"keepcase-demo.exe").c_str(), tool.c_str(), FALSE));
  TStartedProcess running = StartProgram(L"\"" + tool + L"\" idle", nullptr, CREATE_NO_WINDOW);
  ASSERT_TRUE(running);
  TScopeExit end([&] {
    TerminateProcess(running.Process.Get(), 0);
    WaitForSingleObject(running.Process.Get(), 10000);
  });

  EXPECT_EQ(RunAndWait(InstalledUninstaller() + L" /quiet"), 3010u) << "a product file waits for the restart";
  EXPECT_FALSE(DirectoryExists(ProductFolder()));
  EXPECT_TRUE(ProductDeletionsPending().empty());
  const std::vector<std::wstring> folders = PrivateFolders();
  ASSERT_EQ(folders.size(), 1u);
  const std::vector<std::wstring> pending = PrivateFolderDeletionsPending();
  EXPECT_EQ(pending, (std::vector<std::wstring>{folders[0] + L"\\1-report.exe", folders[0] + L"\\2-uninstall.exe",
                                                folders[0]}));
}

// The program's own current folder moves out at its start; another program's
// keeps the emptied folder until the restart, which the exit code says.
TEST_F(Removal, AProductFolderThatAnotherProgramKeepsAsItsCurrentFolderEndsWith3010) {
  struct TCase {
    const char* Name;
    bool AnotherProgram;
    DWORD ExitCode;
  };
  const TCase cases[] = {{"the uninstaller's own", false, 0}, {"another program's", true, 3010}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Clean();
    Install();
    const std::wstring folder = ProductFolder();
    TStartedProcess other;
    if (c.AnotherProgram)
      other = StartProcess(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" idle",
                           {.CreationFlags = CREATE_NO_WINDOW, .Folder = folder.c_str()});
    TScopeExit end([&] {
      if (other) TerminateProcess(other.Process.Get(), 0);
      if (other) WaitForSingleObject(other.Process.Get(), 10000);
    });
    TStartedProcess run = StartProcess(InstalledUninstaller() + L" /quiet", {.Folder = folder.c_str()});
    ASSERT_TRUE(run);
    EXPECT_EQ(WaitForExitCode(run.Process.Get(), 120000), c.ExitCode);
    if (c.AnotherProgram) {
      EXPECT_EQ(ListTree(folder), std::vector<std::wstring>{}) << "emptied";
      EXPECT_EQ(ProductDeletionsPending(), std::vector<std::wstring>{ExcludeTrailingPathDelimiter(folder)});
    } else {
      EXPECT_FALSE(DirectoryExists(folder));
      EXPECT_TRUE(ProductDeletionsPending().empty());
    }
  }
}

TEST_F(Removal, AFileHeldByAnotherProgramGoesAtTheRestartAndTheRunEndsWith3010) {
  Install();
  const std::wstring held = ProductFolder() + L"Data\\licenses.db";
  THeldFile holder(held);  // this test program keeps running and holding it
  bool dialogSeen = false;
  EXPECT_EQ(RunWatchingForDialogs(InstalledUninstaller(), dialogSeen), 3010u);
  EXPECT_FALSE(dialogSeen) << "the removal did not fail";

  EXPECT_EQ(OpenServiceError(kMainServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_EQ(OpenServiceError(kSentinelServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_FALSE(ProductKeyExists());
  // Held without delete sharing, the file cannot move: it is scheduled by its
  // path, then the folders that will be empty once it has gone, the product
  // folder after everything the run found in it.
  EXPECT_EQ(ProductDeletionsPending(),
            (std::vector<std::wstring>{held, ProductFolder() + L"Data", ExcludeTrailingPathDelimiter(ProductFolder())}));
  // The uninstaller has moved out by the time the exit code is read; only
  // what the restart deletes is left.
  EXPECT_EQ(ListTree(ProductFolder()), (std::vector<std::wstring>{L"Data\\", L"Data\\licenses.db"}));
  EXPECT_EQ(PrivateFolderDeletionsPending().size(), 2u);
}

TEST_F(Removal, AServiceThatRefusesToStopIsNamedAndNothingOfTheUninstallerGoes) {
  Install(L"/refusestop");
  TProgramRun run(InstalledUninstaller());
  HWND dialog = run.WaitForWindow(L"#32770");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ChildTexts(dialog).at(0),
            L"Установка ДКР завершилась ошибкой.\r\nНе удалось удалить службу Pavlar82.\r\nSystem Error.  Code: 1052.\r\n" +
                SysErrorMessage(ERROR_INVALID_SERVICE_CONTROL) +
                L"\r\nНа компьютере осталось:\r\nслужба Pavlar82\r\nслужба Pavlar82Sentinel\r\nпапка " + ProductFolder() +
                L"\r\nраздел реестра HKEY_LOCAL_MACHINE\\" + kProductKey);
  EXPECT_EQ(run.FindAnyWindowNow(L"TLogo"), nullptr) << "the splash window is gone before the message shows";
  EXPECT_TRUE(ProductKeyExists());
  EXPECT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));
  EXPECT_EQ(ServiceCurrentState(kSentinelServiceName), static_cast<DWORD>(SERVICE_RUNNING))
      << "the pair stays up together";
  PressButton(dialog, L"ОК");
  EXPECT_EQ(run.WaitForExit(), 1603u);

  EXPECT_TRUE(FileExists(ProductFolder() + L"uninstall.exe"));
  EXPECT_TRUE(FileExists(ProductFolder() + L"uninstall\\English.txt"));
  EXPECT_TRUE(PrivateFolders().empty());
  EXPECT_TRUE(ProductDeletionsPending().empty());
}

// Under Wine a Linux file named "bad*name" is listed, but no path reaches it:
// the folder-tree deletion stops there, naming the file with the system's
// error, and the message tells what remains.
TEST_F(Removal, AFileNoPathReachesEndsTheRunWith1603AndKeepsTheKey) {
  Install();
  TLinuxFile unreachable(ProductFolder() + L"Data", "bad*name");
  TProgramRun run(Uninstaller());
  HWND dialog = run.WaitForWindow(L"#32770");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ChildTexts(dialog).at(0),
            L"Установка ДКР завершилась ошибкой.\r\n" +
                Format(s_err_ListedFileNotOpened.c_str(), {ProductFolder() + L"Data\\bad*name"}) +
                L"\r\nSystem Error.  Code: 123.\r\n" + SysErrorMessage(ERROR_INVALID_NAME) +
                L"\r\nНа компьютере осталось:\r\nпапка " + ProductFolder() + L"\r\nраздел реестра HKEY_LOCAL_MACHINE\\" +
                kProductKey);
  PressButton(dialog, L"ОК");
  EXPECT_EQ(run.WaitForExit(), 1603u);
  EXPECT_TRUE(ProductKeyExists()) << "so that the removal can be run again";
}

// Names that end in a dot or a space, and a tree deeper than MAX_PATH.
TEST_F(Removal, FilesOnlyTheLongPathFormReachesAreRemovedLikeAnyOther) {
  Install();
  const std::wstring folder = ExtendedLengthPath(ProductFolder());
  std::wstring deep = folder + L"Data";
  for (int level = 0; level < 12; ++level) {
    deep += L"\\level-" + std::to_wstring(level) + L"-of-a-deep-tree";
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  }
  for (const std::wstring& file : {folder + L"trailing.", folder + L"space ", folder + L"Data\\Reports\\notes. ",
                                   deep + L"\\deep.txt"}) {
    TOwnedKernelHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(handle) << ToNarrow(file);
  }
  ASSERT_GT(OrdinaryPath(deep).size(), 300u);
  ASSERT_EQ(GetFileAttributesW((ProductFolder() + L"trailing.").c_str()), INVALID_FILE_ATTRIBUTES)
      << "an ordinary path misses it";

  EXPECT_EQ(RunAndWait(Uninstaller()), 0u);

  ExpectProductGone();
}

// Under Wine the system's own libraries win over one beside a program unless
// its registry asks for the other first, as the planting here does.
TEST_F(Removal, ALibraryPlantedBesideTheProgramIsNotLoaded) {
  TTempFolder folder;
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"uninstall.exe").c_str(), (folder / L"uninstall.exe").c_str(), FALSE));
  // The removal loads the Restart Manager once a file stays.
  ASSERT_TRUE(
      CopyFileW((TestBinFolder() + L"planted-library.dll").c_str(), (folder / L"rstrtmgr.dll").c_str(), FALSE));
  Install();
  THeldFile holder(ProductFolder() + L"Data\\licenses.db");
  DWORD exitCode = 0;
  {
    TNativeLibraryFirst planting(L"uninstall.exe", L"rstrtmgr");
    exitCode = RunAndWait(L"\"" + folder / L"uninstall.exe\"");
  }

  EXPECT_EQ(exitCode, 3010u);
  EXPECT_FALSE(FileExists(folder / L"rstrtmgr.dll.loaded"));
}

TEST_F(Removal, TheSplashShowsWhileTheServicesStopAndTheCompletionDialogNever) {
  Install(kSlowStop);  // the splash stays up while the main service stops
  TProgramRun run(Uninstaller());
  HWND splash = run.WaitForWindow(L"TLogo");
  ASSERT_NE(splash, nullptr);
  // The reference shows the services' step; the window may come up before it.
  ASSERT_TRUE(WaitUntil([&] { return StoredWindowText(ChildAt(splash, 105, 60)) == L"Остановка служб"; }))
      << "the step line never named the services' stop";
  // The count line names the service waited for and counts the seconds; the
  // reference shows its second second, which lasts long enough to be painted
  // and captured whatever the machine's load.
  HWND countLine = ChildAt(splash, 105, 93);
  ASSERT_NE(countLine, nullptr);
  const std::wstring waited = std::wstring(L"Ожидание остановки службы ") + kMainServiceName + L": ";
  ASSERT_TRUE(WaitUntil([&] { return StoredWindowText(countLine) == waited + L"1 с"; }))
      << "the count line never named the main service's first second: " << ToNarrow(StoredWindowText(countLine));
  ASSERT_TRUE(WaitUntil(PaintedOnce(splash))) << "the one pass of message processing paints it";
  EXPECT_TRUE(HasLoaded(run.ProcessId(), L"user32.dll")) << "the program's libraries can be listed";
  EXPECT_FALSE(HasLoaded(run.ProcessId(), L"windowscodecs.dll")) << "the pictures are copied, never decoded";

  const LONG_PTR style = GetWindowLongPtrW(splash, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME | WS_SYSMENU));
  EXPECT_FALSE(GetWindowLongPtrW(splash, GWL_EXSTYLE) & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
  EXPECT_TRUE(GetClassLongPtrW(splash, GCL_STYLE) & CS_DROPSHADOW);
  RECT client, frame;
  GetClientRect(splash, &client);
  GetWindowRect(splash, &frame);
  EXPECT_EQ(client.right, 381);
  EXPECT_EQ(client.bottom, 124);
  EXPECT_EQ(frame.right - frame.left, 381) << "no border around the client area";
  EXPECT_EQ(frame.bottom - frame.top, 124);
  EXPECT_EQ(StoredWindowText(ChildAt(splash, 105, 15)), L"Удаление ДКР");

  const TPixels shot = CaptureClientArea(splash);
  ASSERT_FALSE(shot.Empty());
  ASSERT_EQ(StoredWindowText(countLine), waited + L"1 с") << "the capture is of the second second";
  SavePng(shot, TestBinFolder() + L"splash-captured.png");  // to look at, or to take as the new reference
  for (POINT edge : {POINT{0, 0}, POINT{190, 0}, POINT{380, 0}, POINT{0, 62}, POINT{380, 62}, POINT{0, 123},
                     POINT{190, 123}, POINT{380, 123}})
    EXPECT_EQ(shot.Pixel(edge.x, edge.y), kFrameGrey) << edge.x << "," << edge.y;
  EXPECT_FALSE(shot.HasOtherThan(kWhite, {1, 1, 17, 123})) << "white between the frame and the picture";
  EXPECT_TRUE(shot.HasOtherThan(kWhite, {18, 10, 90, 82})) << "the product picture";
  EXPECT_TRUE(shot.HasOtherThan(kWhite, {105, 15, 361, 56})) << "the heading";
  EXPECT_TRUE(shot.HasOtherThan(kWhite, {21, 96, 85, 108})) << "the wordmark";
  EXPECT_FALSE(shot.HasOtherThan(kWhite, {105, 76, 361, 92})) << "no bar while the length of the wait is unknown";
  EXPECT_TRUE(shot.HasOtherThan(kWhite, {105, 93, 361, 109})) << "the count line";

  // Without the fonts the reference was drawn with, a pixel count would only
  // say that another face drew the heading.
  const std::wstring missingFonts = MissingWindowFonts();
  EXPECT_TRUE(missingFonts.empty()) << missingFonts;
  const TPixels reference = LoadPng(TestBinFolder() + L"reference\\splash.png");
  ASSERT_FALSE(reference.Empty()) << "tests/reference/splash.png is missing";
  if (missingFonts.empty()) {
    // The same fonts draw the same pixels; the tolerance absorbs smoothing
    // only, so a heading of another weight or a moved control fails.
    const TPixelDifference difference = ComparePixels(shot, reference, 40);
    EXPECT_LE(difference.Differing, kPixelsThatMayDiffer)
        << difference.Differing << " of " << difference.Total << " pixels differ from the reference, by up to "
        << difference.Largest << "; the capture is bin/splash-captured.png";
  }

  EXPECT_TRUE(WaitUntil([&] { return StoredWindowText(countLine) == waited + L"2 с"; }))
      << "the seconds go on: " << ToNarrow(StoredWindowText(countLine));

  EXPECT_FALSE(run.ShowsWindowBeforeExit(L"TSetupComlite", true));
  EXPECT_EQ(run.WaitForExit(), 0u);
  ExpectProductGone();
}

TEST_F(Removal, EnglishChosenOnTheCommandLineReachesTheSplash) {
  // A copy of the program with the English file in its language folder; the
  // stored language is Russian, which the entry makes current first.
  TTempFolder folder;
  const std::wstring program = CopyProgramWithEnglish(folder.Path());
  ASSERT_FALSE(HasFailure());
  const TStoredLanguage found;
  TStoredLanguage::Set(L"1049");

  Install(kSlowStop);
  TProgramRun run(L"\"" + program + L"\" -en");
  HWND splash = run.WaitForWindow(L"TLogo");
  ASSERT_NE(splash, nullptr);
  // The removal heading, in whichever language, replaces the form's own.
  ASSERT_TRUE(WaitUntil([&] {
    const std::wstring heading = StoredWindowText(ChildAt(splash, 105, 15));
    return heading == L"Removing DKR" || heading == L"Удаление ДКР";
  })) << "no removal heading";
  EXPECT_EQ(StoredWindowText(ChildAt(splash, 105, 15)), L"Removing DKR");
  const std::wstring waited = std::wstring(L"Waiting for the service ") + kMainServiceName + L" to stop: ";
  EXPECT_TRUE(WaitUntil([&] { return StoredWindowText(ChildAt(splash, 105, 93)).rfind(waited, 0) == 0; }))
      << "the count line in English: " << ToNarrow(StoredWindowText(ChildAt(splash, 105, 93)));
  EXPECT_EQ(run.WaitForExit(), 0u);
  ExpectProductGone();

  EXPECT_EQ(TStoredLanguage::Get(), L"1033");
}
