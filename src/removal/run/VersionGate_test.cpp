#include <gtest/gtest.h>

#include "Handles.h"
#include "MachineView.h"
#include "common/ProductConstants.h"
#include "common/ProductFixture_test.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"

namespace {

// No product service before or after the gate's tests.
class VersionGate : public testing::Test {
protected:
  void SetUp() override {
    RemoveService(kMainServiceName);
    RemoveService(kSentinelServiceName);
    DeleteProductKey();
  }
  void TearDown() override {
    EXPECT_TRUE(RemoveService(kMainServiceName));
    EXPECT_TRUE(RemoveService(kSentinelServiceName));
    DeleteProductKey();
  }

  // The product's entry among the installed programs: the removal deletes it
  // as its last step, so a run that ends at once leaves it.
  static void WriteEntry() { WriteProgramViewValue(kProductKey, L"DisplayName", L"gate test"); }
};

struct TRunOutcome {
  DWORD ExitCode = STILL_ACTIVE;
  bool ShowedWindow = false;
};

// Runs the program and watches it until it ends: its exit code, and whether a
// window of it was ever seen.
TRunOutcome RunWatched(const std::wstring& aCommandLine) {
  TRunOutcome outcome;
  TProgramRun run(aCommandLine);
  outcome.ShowedWindow = run.ShowsWindowBeforeExit(L"", false, 60000);
  outcome.ExitCode = run.WaitForExit(60000);
  return outcome;
}

}  // namespace

TEST_F(VersionGate, EndsTheRunAtOnceOnlyForACurrentProductAndAProgramNotNamedUninstall) {
  const struct {
    const wchar_t* Case;
    const wchar_t* Installed;  // the executable the main service runs; none when empty
    const wchar_t* Beside;     // the build copied as Pavlar.exe beside the program; none when empty
    const wchar_t* ProgramName;
    const wchar_t* Arguments;
    bool EndsAtOnce;
  } cases[] = {
      {L"not installed", L"", L"Pavlar.exe", L"setup.exe", L"/CheckVersionBeforeInstall", false},
      {L"installed and equal", L"Pavlar.exe", L"Pavlar.exe", L"setup.exe", L"/CheckVersionBeforeInstall", true},
      {L"named uninstall", L"Pavlar.exe", L"Pavlar.exe", L"Uninstall.EXE", L"-checkversionbeforeinstall", false},
      {L"nothing beside", L"Pavlar.exe", L"", L"setup.exe", L"\\CheckVersionBeforeInstall", true},
      {L"9.9.5.0 installed, 1.0.5.0 beside", L"standin-9.9.5.0.exe", L"Pavlar.exe", L"setup.exe",
       L"/CheckVersionBeforeInstall", true},
      {L"1.0.5.0 installed, 9.9.5.0 beside", L"Pavlar.exe", L"standin-9.9.5.0.exe", L"setup.exe",
       L"/CheckVersionBeforeInstall", true},
      {L"1.2.3.4 installed, 1.0.5.0 beside: older", L"standin-1.2.3.4.exe", L"Pavlar.exe", L"setup.exe",
       L"/CheckVersionBeforeInstall", false},
      {L"current, but no switch", L"Pavlar.exe", L"Pavlar.exe", L"setup.exe", L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Case));
    TTempFolder folder;
    const std::wstring program = folder / c.ProgramName;
    ASSERT_TRUE(CopyFileW((TestBinFolder() + L"uninstall.exe").c_str(), program.c_str(), FALSE));
    if (*c.Beside) {
      ASSERT_TRUE(CopyFileW((TestBinFolder() + c.Beside).c_str(), (folder / L"Pavlar.exe").c_str(), FALSE));
    }
    std::unique_ptr<TStandInService> service;
    if (*c.Installed) service = std::make_unique<TStandInService>(c.Installed, L"");
    WriteEntry();

    TRunOutcome outcome = RunWatched(L"\"" + program + L"\" " + c.Arguments);
    EXPECT_EQ(outcome.ExitCode, 0u);
    if (c.EndsAtOnce) {
      EXPECT_FALSE(outcome.ShowedWindow);
      EXPECT_TRUE(ProductKeyExists()) << "nothing is removed";
      EXPECT_EQ(OpenServiceError(kMainServiceName), 0u) << "the service stays";
      EXPECT_EQ(service->Starts(), 0);
    } else {
      EXPECT_FALSE(ProductKeyExists()) << "the removal ran to its end";
      if (service) {
        EXPECT_TRUE(WaitForServiceGone(kMainServiceName)) << "the removal deleted the service";
      }
    }
    service.reset();
    DeleteProductKey();
  }
}

// The gate reads versions through the system's version library. A copy run
// as the product's setup may lie in a folder others write to; a library
// planted there under that library's name must not run in it. Wine takes its
// own libraries first unless its registry says otherwise, as the test has it
// say. Wine's own user32 imports the version library and takes it from the
// program's folder before any code of the program runs (Windows maps its
// known libraries' imports from the system folder), so under Wine the planted
// file is loaded whatever the program does; what the test holds there is
// that the program reads the versions through the system's library all the
// same: with the planted one, the older installed version would read as 0,
// or the program would end at its first call into it.
TEST_F(VersionGate, AVersionLibraryPlantedBesideTheSetupIsNotUsed) {
  TTempFolder folder;
  const std::wstring program = folder / L"setup.exe";
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"uninstall.exe").c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"Pavlar.exe").c_str(), (folder / L"Pavlar.exe").c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileW((TestBinFolder() + L"planted-library.dll").c_str(), (folder / L"version.dll").c_str(), FALSE));
  TStandInService service(L"standin-1.2.3.4.exe", L"");  // older than the 1.0.5.0 beside: the removal runs
  WriteEntry();

  TRunOutcome outcome;
  {
    TNativeLibraryFirst planting(L"setup.exe", L"version");
    outcome = RunWatched(L"\"" + program + L"\" /CheckVersionBeforeInstall");
  }
  EXPECT_EQ(outcome.ExitCode, 0u);
  EXPECT_TRUE(outcome.ShowedWindow);
  EXPECT_FALSE(ProductKeyExists()) << "the versions were read and compared: the removal ran";
  if (!RunningUnderWine()) {
    EXPECT_FALSE(FileExists(folder / L"version.dll.loaded")) << "the planted library ran";
  }
}
