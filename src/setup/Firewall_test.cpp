#include "Firewall.h"

#include <gtest/gtest.h>

#include <thread>

#include "FirewallDouble_test.h"
#include "RaisedError_test.h"
#include "StandInServices.h"
#include "TestSupport.h"

namespace {

// A missing executable is reported as such, with its path.
std::wstring NotFoundMessage(const std::wstring& aPath) {
  // The text is spelled out here, so a change to the program's wording makes these tests fail.
  return L"Программа не добавлена в исключения брандмауэра: файл " + aPath + L" не найден.";
}

// Runs aOperation on a thread that has not initialised COM: any firewall
// object the operation tried to create would fail with CO_E_NOTINITIALIZED.
template <typename F>
void OnThreadWithoutCom(F aOperation) {
  // An exception that leaves a thread's function ends the whole process, so operations that may
  // raise are wrapped in RaisedError.
  std::thread thread(aOperation);
  // The operations write to the caller's locals by reference, so the thread must end before those
  // are read.
  thread.join();
}

}  // namespace

TEST(Firewall, WithItsServiceStoppedNoFirewallObjectIsCreated) {
  // Wine reports Windows 7 and has no firewall service of its own.
  ASSERT_EQ(OpenServiceError(L"MpsSvc"), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  // Both start as true, so the checks for false below prove that the calls returned and assigned a
  // value.
  bool running = true, enabled = true;
  TRaisedError raisedByEnabled, raisedByMissingFile;
  OnThreadWithoutCom([&] {
    running = Firewall_ServiceRunning();
    raisedByEnabled = RaisedError([&] { enabled = Firewall_Enabled(); });
    // The file is looked for before any COM object is created, hence a plain error and not an OLE
    // one.
    raisedByMissingFile =
        RaisedError([&] { Firewall_SwitchProgramm(TestBinFolder() + L"no such file.exe", L"Pavlar82", true); });
  });
  EXPECT_FALSE(running);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(raisedByEnabled.Kind, TRaisedError::rkNone);
  EXPECT_EQ(raisedByMissingFile.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raisedByMissingFile.Message, NotFoundMessage(TestBinFolder() + L"no such file.exe"));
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
  // An entry that is switched off goes through the same steps and is accepted as well.
  EXPECT_EQ(RaisedError([&] { Firewall_SwitchProgramm(exe, L"Pavlar82", false); }).Kind, TRaisedError::rkNone);

  // Without COM the manager cannot be created: that failure is not swallowed.
  TRaisedError raisedByEnabled, raisedBySwitch, raisedByMissingFile;
  OnThreadWithoutCom([&] {
    raisedByEnabled = RaisedError([&] { Firewall_Enabled(); });
    raisedBySwitch = RaisedError([&] { Firewall_SwitchProgramm(exe, L"Pavlar82", true); });
    raisedByMissingFile = RaisedError([&] { Firewall_SwitchProgramm(exe + L".missing", L"Pavlar82", true); });
  });
  // Both fail at creating the manager, which Firewall_Enabled does outside its try block.
  for (const TRaisedError& raised : {raisedByEnabled, raisedBySwitch}) {
    EXPECT_EQ(raised.Kind, TRaisedError::rkOleError);
    EXPECT_EQ(raised.Code, CO_E_NOTINITIALIZED);
  }
  // Even with the service running, the file check comes first, so the lack of COM does not show.
  EXPECT_EQ(raisedByMissingFile.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raisedByMissingFile.Message, NotFoundMessage(exe + L".missing"));
}

TEST(Firewall, SwitchProgrammAddsOneEntryWithFiveProperties) {
  TStandInService firewall(L"Pavlar.exe", L"MpsSvc");
  ASSERT_TRUE(StartServiceAndWait(L"MpsSvc"));
  TFirewallDouble double_;
  EXPECT_TRUE(Firewall_Enabled());
  const std::wstring exe = TestBinFolder() + L"Pavlar.exe";
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    // The double keeps every entry instead of replacing by executable, so the count is 0 before
    // the first pass and 1 before the second.
    size_t before = double_.CreatedApplications().size();
    Firewall_SwitchProgramm(exe, L"Сервер Pavlar82", enabled);
    ASSERT_EQ(double_.CreatedApplications().size(), before + 1);
    TRecordingObject& entry = *double_.CreatedApplications().back();
    // Compares the order as well as the names, so reordering the puts in Firewall_SwitchProgramm
    // fails here.
    EXPECT_EQ(entry.PutOrder,
              (std::vector<std::wstring>{L"ProcessImageFileName", L"Name", L"Scope", L"IpVersion", L"Enabled"}));
    EXPECT_EQ(entry.Properties[L"ProcessImageFileName"].Type(), VT_BSTR);
    EXPECT_STREQ(entry.Properties[L"ProcessImageFileName"].Get().bstrVal, exe.c_str());
    EXPECT_STREQ(entry.Properties[L"Name"].Get().bstrVal, L"Сервер Pavlar82");
    EXPECT_EQ(entry.Properties[L"Scope"].Type(), VT_I4);
    EXPECT_EQ(entry.Properties[L"Scope"].Get().lVal, 0) << "any address";
    EXPECT_EQ(entry.Properties[L"IpVersion"].Type(), VT_I4);
    EXPECT_EQ(entry.Properties[L"IpVersion"].Get().lVal, 2) << "any IP version";
    EXPECT_EQ(entry.Properties[L"Enabled"].Type(), VT_BOOL);
    // VARIANT_TRUE is -1, not 1, so the bool cannot be compared directly.
    EXPECT_EQ(entry.Properties[L"Enabled"].Get().boolVal, enabled ? VARIANT_TRUE : VARIANT_FALSE);
    ASSERT_EQ(double_.Applications().Added.size(), before + 1);
    // The list must have received the very object whose properties were checked above, not another
    // one.
    EXPECT_EQ(double_.Applications().Added.back().Get().pdispVal, static_cast<IDispatch*>(&entry));
  }
}

TEST(Firewall, AFailingProfileReadsAsSwitchedOffAndAFailingListRaises) {
  TStandInService firewall(L"Pavlar.exe", L"MpsSvc");
  ASSERT_TRUE(StartServiceAndWait(L"MpsSvc"));
  TFirewallDouble double_;
  // First a profile that can be read and says false; the failure set next takes precedence over
  // this value.
  double_.Profile().Properties[L"FirewallEnabled"] = TOleVariant(false);
  EXPECT_FALSE(Firewall_Enabled());
  double_.Profile().Failures[L"FirewallEnabled"] = E_ACCESSDENIED;
  // The result is false in both cases, so the error kind is checked too, to show that the COM
  // error was swallowed.
  TRaisedError raised = RaisedError([&] { EXPECT_FALSE(Firewall_Enabled()); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkNone);

  // This list is fetched after the five properties are put and just before "Add", so the failure
  // strikes at the last step before the entry would be added.
  double_.Profile().Failures[L"AuthorizedApplications"] = E_ACCESSDENIED;
  raised = RaisedError([&] { Firewall_SwitchProgramm(TestBinFolder() + L"Pavlar.exe", L"Pavlar82", true); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkOleError);
  EXPECT_EQ(raised.Code, E_ACCESSDENIED);
  // The message is the system's text alone, without the "System Error" prefix that OSErrorMessage
  // builds.
  EXPECT_EQ(raised.Message, SysErrorMessage(static_cast<DWORD>(E_ACCESSDENIED)));
  EXPECT_TRUE(double_.Applications().Added.empty()) << "an entry half set up is not added";
}
