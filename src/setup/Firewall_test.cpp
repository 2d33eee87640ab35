#include "Firewall.h"

#include <gtest/gtest.h>

#include <thread>

#include "Raised_test.h"
#include "StandInServices.h"
#include "TestSupport.h"

namespace {

const std::wstring NoCopyLiteral = L"Firewall_SwitchProgramm: Недостаточно прав";

// Runs aOperation on a thread that has not initialised COM: any firewall
// object the operation tried to create would fail with CO_E_NOTINITIALIZED.
template <typename F>
void OnThreadWithoutCom(F aOperation) {
  std::thread thread(aOperation);
  thread.join();
}

}  // namespace

TEST(Firewall, WithItsServiceStoppedNoFirewallObjectIsCreated) {
  // Wine reports Windows 7 and has no firewall service of its own.
  ASSERT_EQ(OpenServiceError(L"MpsSvc"), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  bool running = true, enabled = true;
  TRaisedError raisedByEnabled, raisedByMissingFile;
  OnThreadWithoutCom([&] {
    running = Firewall_ServiceRunning();
    raisedByEnabled = RaisedError([&] { enabled = Firewall_Enabled(); });
    raisedByMissingFile =
        RaisedError([&] { Firewall_SwitchProgramm(TestBinFolder() + L"no such file.exe", L"Pavlar82", true); });
  });
  EXPECT_FALSE(running);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(raisedByEnabled.Kind, TRaisedError::rkNone);
  EXPECT_EQ(raisedByMissingFile.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raisedByMissingFile.Message, NoCopyLiteral);
}

TEST(Firewall, WithItsServiceRunningTheSystemObjectsAreAsked) {
  TStandInService firewall(L"Pavlar.exe", L"MpsSvc");
  ASSERT_TRUE(StartServiceAndWait(L"MpsSvc"));
  EXPECT_TRUE(Firewall_ServiceRunning());
  // Wine's profile reports the firewall switched off and accepts new entries
  // without keeping them.
  EXPECT_FALSE(Firewall_Enabled());
  const std::wstring exe = TestBinFolder() + L"Pavlar.exe";
  EXPECT_EQ(RaisedError([&] { Firewall_SwitchProgramm(exe, L"Pavlar82", true); }).Kind, TRaisedError::rkNone);
  EXPECT_EQ(RaisedError([&] { Firewall_SwitchProgramm(exe, L"Pavlar82", false); }).Kind, TRaisedError::rkNone);

  // Without COM the manager cannot be created: that failure is not swallowed.
  TRaisedError raisedByEnabled, raisedBySwitch, raisedByMissingFile;
  OnThreadWithoutCom([&] {
    raisedByEnabled = RaisedError([&] { Firewall_Enabled(); });
    raisedBySwitch = RaisedError([&] { Firewall_SwitchProgramm(exe, L"Pavlar82", true); });
    raisedByMissingFile = RaisedError([&] { Firewall_SwitchProgramm(exe + L".missing", L"Pavlar82", true); });
  });
  for (const TRaisedError& raised : {raisedByEnabled, raisedBySwitch}) {
    EXPECT_EQ(raised.Kind, TRaisedError::rkOleError);
    EXPECT_EQ(raised.Code, CO_E_NOTINITIALIZED);
  }
  EXPECT_EQ(raisedByMissingFile.Message, NoCopyLiteral);
}
