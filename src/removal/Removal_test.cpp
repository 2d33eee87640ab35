// The removal end to end: the real uninstall.exe against the demo product
// installed in the prefix the way the product's installer installs it.
#include <gtest/gtest.h>

#include "Handles.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"

namespace {

std::wstring ProductFolder() { return GetSpecialFolder(CSIDL_PROGRAM_FILES_OF_PROGRAM) + kProductFolder; }

bool ProductKeyExists() {
  TOwnedKey key;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ | KEY_PROGRAM_VIEW, key.Put()) == ERROR_SUCCESS;
}

void DeleteProductKey() {
  TOwnedKey parent;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallParentKey, 0, KEY_ALL_ACCESS | KEY_PROGRAM_VIEW, parent.Put()) ==
      ERROR_SUCCESS)
    RegDeleteTreeW(parent.Get(), kProductKeyName);
}

// Every file and folder left under aFolder, relative to it.
std::vector<std::wstring> Remaining(const std::wstring& aFolder, const std::wstring& aRelative = L"") {
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((aFolder + aRelative + L"*").c_str(), &data));
  if (!find) return found;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      found.push_back(aRelative + name + L"\\");
      for (auto& inner : Remaining(aFolder, aRelative + name + L"\\")) found.push_back(inner);
    } else {
      found.push_back(aRelative + name);
    }
  } while (FindNextFileW(find.Get(), &data));
  return found;
}

class Removal : public testing::Test {
protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  static void Clean() {
    RemoveService(kMainServiceName);
    RemoveService(kSentinelServiceName);
    RemoveTree(ProductFolder());
    DeleteProductKey();
  }

  // Installs the demo product; aArguments go to the main executable's self-registration.
  static void Install(const std::wstring& aArguments = L"") {
    ASSERT_EQ(RunAndWait(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" install " + aArguments), 0u);
    ASSERT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));
    ASSERT_TRUE(ProductKeyExists());
  }

  static std::wstring Uninstaller() { return L"\"" + TestBinFolder() + L"uninstall.exe\""; }

  static void ExpectProductGone() {
    EXPECT_EQ(OpenServiceError(kMainServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(OpenServiceError(kSentinelServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_FALSE(DirectoryExists(ProductFolder()));
    EXPECT_FALSE(ProductKeyExists());
  }
};

}  // namespace

TEST_F(Removal, TakesTheWholeProductOffTheMachine) {
  Install();
  ASSERT_EQ(ServiceCurrentState(kMainServiceName), static_cast<DWORD>(SERVICE_RUNNING));
  ASSERT_TRUE(FileExists(ProductFolder() + L"Data\\Reports\\2026\\december.txt"));  // read-only
  ASSERT_TRUE(FileExists(ProductFolder() + L"Data\\Cache\\index.bin"));            // hidden
  EXPECT_EQ(RunAndWait(Uninstaller()), 0u);
  ExpectProductGone();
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

TEST_F(Removal, AFileHeldByAnotherProgramStaysWithItsFoldersAndNoFailureIsShown) {
  Install();
  const std::wstring held = ProductFolder() + L"libeay32.dll";
  THeldFile holder(held);  // this test program keeps running and holding it
  TProgramRun run(Uninstaller());
  EXPECT_EQ(run.WaitForExit(120000), 0u) << "200 attempts, 200 ms apart, then on";
  EXPECT_EQ(OpenServiceError(kMainServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_EQ(Remaining(ProductFolder()), std::vector<std::wstring>{L"libeay32.dll"});
  EXPECT_FALSE(ProductKeyExists());
}

TEST_F(Removal, AServiceThatRefusesToStopEndsInTheFailureDialogAndKeepsTheKey) {
  Install(L"/refusestop");
  TProgramRun run(Uninstaller());
  HWND dialog = run.WaitForWindow(L"#32770");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ChildTexts(dialog).at(0), L"Установка ДКР завершилась ошибкой.\r\nSystem Error.  Code: 1052.\r\n" +
                                           SysErrorMessage(ERROR_INVALID_SERVICE_CONTROL));
  EXPECT_EQ(run.FindWindowNow(), dialog) << "the splash window is gone before the message shows";
  EXPECT_TRUE(ProductKeyExists());
  EXPECT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));
  PressButton(dialog, L"ОК");
  EXPECT_EQ(run.WaitForExit(), 1603u);
}
