#include <gtest/gtest.h>

#include "RaisedError_test.h"
#include "StandInServices.h"
#include "TestSupport.h"
#include "uSetup.h"

namespace {

// Three folders of stand-in executables: Installed (where an installed pair
// runs from), New (the release to copy) and Target (where the release goes).
// No product service before or after.
class ServiceUpdate : public testing::Test {
protected:
  void SetUp() override {
    RemoveService(L"Pavlar82");
    RemoveService(L"Pavlar82Sentinel");
    Put(L"Pavlar.exe", Installed[0]);
    Put(L"PavlarSentinel.exe", Installed[1]);
    Put(L"standin-9.9.5.0.exe", New[0]);  // its default service name follows its new file name
    Put(L"PavlarSentinel.exe", New[1]);
  }
  void TearDown() override {
    EXPECT_TRUE(RemoveService(L"Pavlar82"));
    EXPECT_TRUE(RemoveService(L"Pavlar82Sentinel"));
  }

  // Creates the folder of aPath first, so that a test can name folders that do not exist yet, and
  // replaces a file that is already there.
  static void Put(const std::wstring& aBuild, const std::wstring& aPath) {
    ForceDirectories(ExtractFilePath(aPath));
    ASSERT_TRUE(CopyFileW((TestBinFolder() + aBuild).c_str(), aPath.c_str(), FALSE)) << ToNarrow(aPath);
  }
  // Registers the pair from the Installed folder, as an earlier release left it.
  void InstallOldPair() {
    // The executables are run directly and not through TServiceControl, so the control under test
    // meets a pair it did not install itself.
    ASSERT_EQ(RunAndWait(L"\"" + Installed[0] + L"\" /install /silent"), 0u);
    ASSERT_EQ(RunAndWait(L"\"" + Installed[1] + L"\" /install /silent"), 0u);
  }
  // Sets the two service names and no file names. The update must therefore find the paths itself,
  // from the installed services or, failing those, from Target.
  static std::unique_ptr<TServiceControl> ProductPair() {
    auto control = std::make_unique<TServiceControl>();
    control->SetName(L"Pavlar82");
    control->SetSentinelName(L"Pavlar82Sentinel");
    return control;
  }
  static std::wstring Quoted(const std::wstring& aPath) { return L"\"" + aPath + L"\""; }

  // Must stay the first member: the path lists below are built from it as they are initialised.
  TTempFolder Temp;
  const std::vector<std::wstring> Installed{Temp / L"Installed\\Pavlar.exe", Temp / L"Installed\\PavlarSentinel.exe"};
  const std::vector<std::wstring> New{Temp / L"New\\Pavlar.exe", Temp / L"New\\PavlarSentinel.exe"};
  const std::vector<std::wstring> Target{Temp / L"Target\\Pavlar.exe", Temp / L"Target\\PavlarSentinel.exe"};
};

}  // namespace

TEST_F(ServiceUpdate, AnInstalledPairKeepsItsOldExecutablesAndRuns) {
  InstallOldPair();
  ASSERT_TRUE(StartServiceAndWait(L"Pavlar82"));
  {
    auto control = ProductPair();
    control->SmartUpdateAndRun(New, Target);
    EXPECT_TRUE(control->Installed());
    EXPECT_EQ(control->State(), ssRunning);
    // The paths of the old configuration were already known to the control, so SmartUpdateAndRun
    // does not take Target[0]. The new files lie in the Target folder while the services run from
    // Installed.
    EXPECT_EQ(control->FileName(), Installed[0]);
  }
  EXPECT_EQ(ReadTextFile(Target[0]), ReadTextFile(New[0])) << "copied all the same";
  EXPECT_EQ(ReadTextFile(Target[1]), ReadTextFile(New[1]));
  EXPECT_EQ(RegisteredCommandLine(L"Pavlar82"), Quoted(Installed[0]));
  EXPECT_EQ(RegisteredCommandLine(L"Pavlar82Sentinel"), Quoted(Installed[1]));
  EXPECT_EQ(ServiceCurrentState(L"Pavlar82"), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(ServiceUpdate, APairNeverInstalledTakesItsPathsFromTarget) {
  {
    auto control = ProductPair();
    ASSERT_FALSE(control->Installed());
    control->SmartUpdateAndRun(New, Target);
    // Nothing was registered, so both file names were still empty after the copying and were
    // filled from Target before Install ran.
    EXPECT_EQ(control->FileName(), Target[0]);
    EXPECT_EQ(control->SentinelFileName(), Target[1]);
  }
  EXPECT_EQ(RegisteredCommandLine(L"Pavlar82"), Quoted(Target[0]));
  EXPECT_EQ(RegisteredCommandLine(L"Pavlar82Sentinel"), Quoted(Target[1]));
  EXPECT_EQ(ServiceCurrentState(L"Pavlar82"), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(TFile(Target[0]).VersionStr(), L"9.9.5.0");
}

TEST_F(ServiceUpdate, SkippedSourcesCopyNothingButThePairIsStillRenewed) {
  InstallOldPair();
  // A read-only target shows whether a copy was attempted: the copy clears it first.
  SetFileAttributesW(Installed[0].c_str(), FILE_ATTRIBUTE_READONLY);
  // Differs from the target in letter case alone, so it still names the same file.
  std::wstring sameButCase = Installed[0];
  for (wchar_t& c : sameButCase) c = static_cast<wchar_t>(towupper(c));
  const struct {
    const wchar_t* Case;
    std::vector<std::wstring> Source;
  } cases[] = {
      {L"no sources", {}},
      {L"empty entries", {L"", L""}},
      {L"the targets but for ASCII case", {sameButCase, L""}},
  };
  // The Installed folder serves as Target here. Each pass after the first finds the pair that the
  // pass before it registered.
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Case));
    // The log grows from case to case, as nothing replaces or deletes it. Its length before the
    // update is cut off below: if it held 60 bytes, only the text from byte 60 on belongs to this
    // case.
    std::string callsBefore = ReadTextFile(Installed[0] + L".calls.txt");
    {
      auto control = ProductPair();
      control->SmartUpdateAndRun(c.Source, Installed);
      EXPECT_EQ(control->State(), ssRunning);
    }
    EXPECT_TRUE(TFile(Installed[0]).ReadOnly()) << "not copied";
    std::string calls = ReadTextFile(Installed[0] + L".calls.txt").substr(callsBefore.size());
    EXPECT_NE(calls.find("/install /silent"), std::string::npos) << "registered again";
    EXPECT_EQ(ServiceCurrentState(L"Pavlar82"), static_cast<DWORD>(SERVICE_RUNNING));
  }
}

TEST_F(ServiceUpdate, FailuresSayWhatFailedAndLeaveWhatWasDone) {
  const std::wstring missing = Temp / L"New\\missing.exe";
  Put(L"version-1.0.0.0.exe", Temp / L"Silent\\Pavlar.exe");  // registers no service
  Put(L"version-7.5.0.1.exe", Temp / L"Silent\\PavlarSentinel.exe");
  const struct {
    const wchar_t* Case;
    bool InstalledBefore;
    std::vector<std::wstring> Source, Target;
    std::wstring Message;
    // Both services are there or neither is. A refused file list leaves them untouched, whereas a
    // copy that fails comes after they were uninstalled.
    bool ServicesAfter;
    // With a missing second source the first file has already been copied. The short lists are
    // refused before the copy loop: one target is fewer than two, and two targets are fewer than
    // three sources.
    bool FirstCopied;
  } cases[] = {
      {L"a missing source", true, {New[0], missing}, Target, L"Файл не существует.\r\n" + missing, false, true},
      {L"executables that register no service", false,
       {Temp / L"Silent\\Pavlar.exe", Temp / L"Silent\\PavlarSentinel.exe"}, Target, L"Служба Pavlar82 не найдена.",
       false, true},
      {L"one target", true, {}, {Target[0]},
       L"Не удалось обновить службу Pavlar82: файлов назначения 1, исходных файлов 0. Нужно не меньше двух файлов "
       L"назначения и не меньше, чем исходных.",
       true, false},
      {L"more sources than targets", true, {New[0], New[1], New[1]}, Target,
       L"Не удалось обновить службу Pavlar82: файлов назначения 2, исходных файлов 3. Нужно не меньше двух файлов "
       L"назначения и не меньше, чем исходных.",
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Case));
    // A first target copied by an earlier case would make the FirstCopied check true for a case
    // that copied nothing.
    RemoveTree(Temp / L"Target");
    if (c.InstalledBefore) InstallOldPair();
    TRaisedError raised;
    {
      auto control = ProductPair();
      raised = RaisedError([&] { control->SmartUpdateAndRun(c.Source, c.Target); });
    }
    EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
    EXPECT_EQ(raised.Message, c.Message);
    EXPECT_EQ(FileExists(Target[0]), c.FirstCopied) << "copies before a failure stay; a refusal copies nothing";
    // OpenServiceError gives 0 when the service could be opened, which here means that it is
    // registered.
    EXPECT_EQ(OpenServiceError(L"Pavlar82") == 0, c.ServicesAfter);
    EXPECT_EQ(OpenServiceError(L"Pavlar82Sentinel") == 0, c.ServicesAfter);
    // Also has to succeed where the case left no services, so RemoveService counts an absent
    // service as removed.
    ASSERT_TRUE(RemoveService(L"Pavlar82"));
    ASSERT_TRUE(RemoveService(L"Pavlar82Sentinel"));
  }
}

TEST_F(ServiceUpdate, AnotherSpellingOfTheTargetIsTheSameFileAndIsNotCopied) {
  // The installed pair lies in a folder with a Cyrillic name; each source
  // below names the installed file itself in another way.
  const std::vector<std::wstring> installed{Temp / L"Служба\\Pavlar.exe", Temp / L"Служба\\PavlarSentinel.exe"};
  Put(L"Pavlar.exe", installed[0]);
  Put(L"PavlarSentinel.exe", installed[1]);
  ASSERT_EQ(RunAndWait(L"\"" + installed[0] + L"\" /install /silent"), 0u);
  ASSERT_EQ(RunAndWait(L"\"" + installed[1] + L"\" /install /silent"), 0u);
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameW(installed[0].c_str(), shortName, MAX_PATH), 0u);
  // On a volume without short names the call hands back the long path, and the 8.3 case below
  // would then prove nothing.
  ASSERT_NE(std::wstring(shortName), installed[0]) << "the folder's name is no 8.3 name";
  std::wstring upper = installed[0];
  // Raises the Cyrillic letters too. The comparison by ASCII case finds this path different from
  // the target, so only the file's identity can show that they are one file.
  CharUpperW(upper.data());
  // Sets the number of attempts for this test and puts the old one back when the scope ends, even
  // if an assertion leaves the test early.
  struct TAttempts {
    int Before = SetCopyAttempts(1);  // a copy onto itself fails at once instead of 40 s later
    ~TAttempts() { SetCopyAttempts(Before); }
  } attempts;
  const struct {
    const char* Case;
    std::wstring Source;
  } cases[] = {
      {"\"..\" in the path", Temp / L"Служба\\..\\Служба\\Pavlar.exe"},
      {"the short 8.3 name", shortName},
      {"upper-case Cyrillic", upper},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    SetFileAttributesW(installed[0].c_str(), FILE_ATTRIBUTE_READONLY);  // a copy clears it first
    TRaisedError raised;
    {
      auto control = ProductPair();
      // The empty second source is skipped, so the outcome hangs on the main executable alone.
      raised = RaisedError([&] { control->SmartUpdateAndRun({c.Source, L""}, installed); });
    }
    EXPECT_EQ(raised.Kind, TRaisedError::rkNone) << ToNarrow(raised.Message);
    EXPECT_TRUE(TFile(installed[0]).ReadOnly()) << "not copied";
    EXPECT_EQ(ServiceCurrentState(L"Pavlar82"), static_cast<DWORD>(SERVICE_RUNNING));
  }
  SetFileAttributesW(installed[0].c_str(), FILE_ATTRIBUTE_NORMAL);
}

// SmartUpdateAndRun stops the service before it uninstalls or copies anything. The error from Stop
// therefore leaves the old pair registered and running, and the Target folder empty.
TEST_F(ServiceUpdate, AStopTheServiceRefusesLeavesThePairAndCopiesNothing) {
  ASSERT_EQ(RunAndWait(L"\"" + Installed[0] + L"\" /install /silent /refusestop"), 0u);
  ASSERT_EQ(RunAndWait(L"\"" + Installed[1] + L"\" /install /silent"), 0u);
  ASSERT_TRUE(StartServiceAndWait(L"Pavlar82"));
  // Taken before the update, so that the check below covers the whole command line, parameters
  // included.
  const std::wstring registered = RegisteredCommandLine(L"Pavlar82");
  TRaisedError raised;
  {
    auto control = ProductPair();
    raised = RaisedError([&] { control->SmartUpdateAndRun(New, Target); });
  }
  EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
  EXPECT_EQ(raised.Code, ERROR_INVALID_SERVICE_CONTROL);
  EXPECT_EQ(raised.Message, OSErrorMessage(ERROR_INVALID_SERVICE_CONTROL));
  EXPECT_FALSE(FileExists(Target[0]));
  EXPECT_FALSE(FileExists(Target[1]));
  EXPECT_EQ(ServiceCurrentState(L"Pavlar82"), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(RegisteredCommandLine(L"Pavlar82"), registered);
  EXPECT_EQ(OpenServiceError(L"Pavlar82Sentinel"), 0u);
}

TEST_F(ServiceUpdate, AStartThatFailsLeavesTheFilesCopiedAndThePairRegistered) {
  // The new main executable registers itself as a service that never gets
  // past start-pending.
  WriteTextFile(Target[0] + L".install-args.txt", "/startpending");
  // Starting is the last step, after the copying and the registration, and its failure undoes
  // neither of them.
  TRaisedError raised;
  {
    auto control = ProductPair();
    // The limit is in milliseconds: 1000 here appears as 1 second in the message expected below.
    control->SetWaitCeiling(1000);
    raised = RaisedError([&] { control->SmartUpdateAndRun(New, Target); });
  }
  EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raised.Message, L"Служба Pavlar82 не отвечает: состояние «ожидает запуска» не изменилось за 1 с.");
  EXPECT_EQ(ReadTextFile(Target[0]), ReadTextFile(New[0]));
  EXPECT_EQ(ReadTextFile(Target[1]), ReadTextFile(New[1]));
  // The parameter from the .install-args.txt file ends up behind the quoted path in the
  // registration, so the service gets it at each start.
  EXPECT_EQ(RegisteredCommandLine(L"Pavlar82"), Quoted(Target[0]) + L" /startpending");
  EXPECT_EQ(OpenServiceError(L"Pavlar82Sentinel"), 0u);
  EXPECT_EQ(ServiceCurrentState(L"Pavlar82"), static_cast<DWORD>(SERVICE_START_PENDING));
}
