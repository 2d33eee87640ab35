#include <gtest/gtest.h>

#include <sstream>

#include "FirewallDouble_test.h"
#include "RaisedError_test.h"
#include "StandInServices.h"
#include "TestSupport.h"
#include "uSetup.h"

namespace {

// Copies of the stand-in executables in a folder whose path has a space, and
// no product service before or after.
class ServicePairFiles : public testing::Test {
protected:
  // Services left by a run that was cut short would make Installed() true from the start, so they
  // are removed before the files are copied. The result is left unchecked here, while TearDown
  // expects the removal to work.
  void SetUp() override {
    RemoveService(L"Pavlar82");
    RemoveService(L"Pavlar82Sentinel");
    ForceDirectories(Folder);
    ASSERT_TRUE(CopyFileW((TestBinFolder() + L"Pavlar.exe").c_str(), Main.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((TestBinFolder() + L"PavlarSentinel.exe").c_str(), Sentinel.c_str(), FALSE));
  }
  void TearDown() override {
    EXPECT_TRUE(RemoveService(L"Pavlar82"));
    EXPECT_TRUE(RemoveService(L"Pavlar82Sentinel"));
  }

  // The command lines an executable was started with, one per start.
  static std::vector<std::wstring> Calls(const std::wstring& aExe) {
    // An executable that was never started has no such file. The test with the missing main
    // executable counts on that reading as no calls at all.
    std::istringstream lines(ReadTextFile(aExe + L".calls.txt"));
    std::vector<std::wstring> calls;
    for (std::string line; std::getline(lines, line);) {
      // getline cuts at the line feed only. The carriage return of a CRLF line would stay at its
      // end and spoil the exact comparisons.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      calls.push_back(ToWide(line));
    }
    return calls;
  }

  // Members are initialised in the order of their declaration, and each path below is built from
  // the one before it, so Temp must stay first.
  TTempFolder Temp;
  const std::wstring Folder = Temp / L"Keep case\\";
  const std::wstring Main = Folder + L"Pavlar.exe";
  const std::wstring Sentinel = Folder + L"PavlarSentinel.exe";
};

}  // namespace

TEST_F(ServicePairFiles, InstallRunsBothExecutablesThenOpensThePair) {
  const struct {
    const wchar_t* ParamsInstallAdv;
    const wchar_t* MainArguments;
  } cases[] = {{L"", L""}, {L"/slowstop:10 /linger:0", L" /slowstop:10 /linger:0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.ParamsInstallAdv));
    // The logs of the previous case would otherwise add to the calls counted below. In the first
    // pass there is no log yet and the failed delete does not matter.
    DeleteFileW((Main + L".calls.txt").c_str());
    DeleteFileW((Sentinel + L".calls.txt").c_str());
    {
      // The control lives in a block of its own because Windows keeps a deleted service until the
      // last handle to it is closed. It has to be gone before the services are removed below.
      TServiceControl control;
      control.SetName(L"Pavlar82");
      control.SetSentinelName(L"Pavlar82Sentinel");
      ASSERT_FALSE(control.Installed());
      control.SetFileName(Main);
      control.SetSentinelFileName(Sentinel);
      control.SetParamsInstallAdv(c.ParamsInstallAdv);
      control.Install();

      // MainArguments brings its own leading space, so that empty parameters must leave no
      // trailing blank. In the second case the call ends in "/install /silent /slowstop:10
      // /linger:0", while the sentinel below gets none of the extra parameters.
      EXPECT_EQ(Calls(Main), std::vector<std::wstring>{L"\"" + Main + L"\" /install /silent" + c.MainArguments});
      EXPECT_EQ(Calls(Sentinel), std::vector<std::wstring>{L"\"" + Sentinel + L"\" /install /silent"});
      EXPECT_TRUE(control.Installed());
      EXPECT_NE(control.SvcSentinelHandle, NoServiceHandle);
      EXPECT_EQ(control.FileName(), Main);
      EXPECT_EQ(control.SentinelFileName(), Sentinel);
      // The registered command line keeps the extra parameters but not /install and /silent, which
      // belong to the one installing run.
      EXPECT_EQ(RegisteredCommandLine(L"Pavlar82"), L"\"" + Main + L"\"" + c.MainArguments);
      EXPECT_EQ(RegisteredCommandLine(L"Pavlar82Sentinel"), L"\"" + Sentinel + L"\"");

      control.Install();  // installed: left alone
      EXPECT_EQ(Calls(Main).size(), 1u);
      EXPECT_EQ(Calls(Sentinel).size(), 1u);
    }
    ASSERT_TRUE(RemoveService(L"Pavlar82"));
    ASSERT_TRUE(RemoveService(L"Pavlar82Sentinel"));
  }
}

TEST_F(ServicePairFiles, InstallAdmitsTheMainExecutableThroughAFirewallThatRunsAndIsOn) {
  const struct {
    const wchar_t* Case;
    bool FirewallRunning;
    bool FirewallOn;
    // With the service stopped the count is 0 although the double has the firewall on, so the
    // service is asked about before any manager is created.
    int ManagersCreated;
    bool EntryAdded;
  } cases[] = {
      {L"firewall service stopped", false, true, 0, false},
      {L"running, switched off", true, false, 1, false},
      {L"running and on", true, true, 2, true},  // one to ask whether it is on, one to add the entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Case));
    std::unique_ptr<TStandInService> firewall;
    if (c.FirewallRunning) {
      firewall = std::make_unique<TStandInService>(L"Pavlar.exe", L"MpsSvc");
      ASSERT_TRUE(StartServiceAndWait(L"MpsSvc"));
    }
    TFirewallDouble double_;
    double_.Profile().Properties[L"FirewallEnabled"] = TOleVariant(c.FirewallOn);
    {
      TServiceControl control;
      control.SetName(L"Pavlar82");
      control.SetSentinelName(L"Pavlar82Sentinel");
      control.SetFileName(Main);
      control.SetSentinelFileName(Sentinel);
      control.Install();
      EXPECT_TRUE(control.Installed());
    }
    EXPECT_EQ(double_.ManagersCreated(), c.ManagersCreated);
    // Ends the test on a mismatch, before the last created entry is looked at.
    ASSERT_EQ(double_.Applications().Added.size(), c.EntryAdded ? 1u : 0u);
    if (c.EntryAdded) {
      TRecordingObject& entry = *double_.CreatedApplications().back();
      EXPECT_STREQ(entry.Properties[L"ProcessImageFileName"].Get().bstrVal, Main.c_str());
      EXPECT_STREQ(entry.Properties[L"Name"].Get().bstrVal, L"Pavlar82") << "the service's display name";
      EXPECT_EQ(entry.Properties[L"Enabled"].Get().boolVal, VARIANT_TRUE);
    }
    ASSERT_TRUE(RemoveService(L"Pavlar82"));
    ASSERT_TRUE(RemoveService(L"Pavlar82Sentinel"));
  }
}

TEST_F(ServicePairFiles, InstallWithoutTheMainExecutableDoesNothing) {
  TServiceControl control;
  control.SetName(L"Pavlar82");
  control.SetFileName(Folder + L"missing.exe");
  // The sentinel's executable does exist, so the empty call list below shows that a missing main
  // executable holds back both of them.
  control.SetSentinelFileName(Sentinel);
  control.Install();
  EXPECT_FALSE(control.Installed());
  EXPECT_TRUE(Calls(Sentinel).empty());
  EXPECT_EQ(OpenServiceError(L"Pavlar82"), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST_F(ServicePairFiles, DeleteFileRaisesExactlyWhenTheMainExecutableStays) {
  const struct {
    const wchar_t* Case;
    bool MainHeld;
    bool SentinelPresent;
    bool MainPresent;
    DWORD Raised;  // 0: nothing raised
  } cases[] = {
      {L"both deletable", false, true, true, 0},
      {L"main held", true, true, true, ERROR_SHARING_VIOLATION},
      // The last failure falls on the missing sentinel; the main one stays all the same.
      {L"main held, sentinel missing", true, false, true, ERROR_SHARING_VIOLATION},
      {L"main missing: nothing is done", false, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Case));
    // Every case starts from both files, since an earlier one may have deleted them. FALSE lets
    // the copy replace a file that stayed.
    CopyFileW((TestBinFolder() + L"Pavlar.exe").c_str(), Main.c_str(), FALSE);
    CopyFileW((TestBinFolder() + L"PavlarSentinel.exe").c_str(), Sentinel.c_str(), FALSE);
    if (!c.SentinelPresent) DeleteFileW(Sentinel.c_str());
    if (!c.MainPresent) DeleteFileW(Main.c_str());
    TServiceControl control;
    control.SetFileName(Main);
    control.SetSentinelFileName(Sentinel);
    TRaisedError raised;
    {
      // Holds the file only while DeleteFile runs. It is let go before the next case copies over
      // it.
      std::unique_ptr<THeldFile> holder = c.MainHeld ? std::make_unique<THeldFile>(Main) : nullptr;
      raised = RaisedError([&] { control.DeleteFile(); });
    }
    if (c.Raised) {
      EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
      EXPECT_EQ(raised.Code, c.Raised);
      EXPECT_EQ(raised.Message, OSErrorMessage(c.Raised));
    } else {
      EXPECT_EQ(raised.Kind, TRaisedError::rkNone) << ToNarrow(raised.Message);
    }
    // The main executable is there afterwards only if it was held: in the first case it was
    // deleted, in the last it was missing from the start.
    EXPECT_EQ(FileExists(Main), c.MainHeld);
    EXPECT_EQ(FileExists(Sentinel), !c.MainPresent) << "the sentinel goes whenever the main executable was there";
  }
}

TEST(RunProcess, WaitsOnTheProcessAndReturnsItsExitCode) {
  // 259 is STILL_ACTIVE: only a wait on the process itself tells it from a
  // program that still runs.
  EXPECT_EQ(RunProcess(L"cmd.exe /c exit 259", SW_HIDE, NORMAL_PRIORITY_CLASS, true), 259);
  EXPECT_EQ(RunProcess(L"cmd.exe /c exit 7", SW_HIDE, NORMAL_PRIORITY_CLASS, true), 7);

  // Without waiting there is no exit code to return, and the result is the new process's id
  // instead.
  int processId = RunProcess(L"cmd.exe /c exit 0", SW_HIDE, NORMAL_PRIORITY_CLASS, false);
  EXPECT_GT(processId, 0);
  EXPECT_NE(static_cast<DWORD>(processId), GetCurrentProcessId());

  // A program that cannot be started raises the system's error, so a caller cannot take the
  // failure for an exit code.
  TRaisedError raised =
      RaisedError([] { RunProcess(L"\"" + TestBinFolder() + L"missing.exe\" /install", SW_HIDE, 0x20, true); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
  EXPECT_EQ(raised.Code, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(raised.Message, OSErrorMessage(ERROR_FILE_NOT_FOUND));
}
