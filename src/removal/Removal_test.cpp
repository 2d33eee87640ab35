// The removal end to end: the real uninstall.exe against the demo product
// installed in the prefix the way the product's installer installs it.
#include <gtest/gtest.h>

#include "Handles.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "ScreenCapture.h"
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

constexpr COLORREF kFrameGrey = RGB(181, 181, 181);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The splash window's client area as the screen shows it.
TPixels CaptureClientArea(HWND aWindow) {
  RECT client;
  GetClientRect(aWindow, &client);
  POINT corner{0, 0};
  ClientToScreen(aWindow, &corner);
  return CaptureScreen({corner.x, corner.y, corner.x + client.right, corner.y + client.bottom});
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
  EXPECT_EQ(run.FindAnyWindowNow(L"TLogo"), nullptr) << "the splash window is gone before the message shows";
  EXPECT_TRUE(ProductKeyExists());
  EXPECT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));
  PressButton(dialog, L"ОК");
  EXPECT_EQ(run.WaitForExit(), 1603u);
}

TEST_F(Removal, TheSplashShowsWhileTheServicesStopAndTheCompletionDialogNever) {
  Install(kSlowStop);  // the splash stays up while the main service stops
  TProgramRun run(Uninstaller());
  HWND splash = run.WaitForWindow(L"TLogo");
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(WaitUntil(PaintedOnce(splash))) << "the one pass of message processing paints it";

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
  SavePng(shot, TestBinFolder() + L"splash-captured.png");  // to look at, or to take as the new reference
  for (POINT edge : {POINT{0, 0}, POINT{190, 0}, POINT{380, 0}, POINT{0, 62}, POINT{380, 62}, POINT{0, 123},
                     POINT{190, 123}, POINT{380, 123}})
    EXPECT_EQ(shot.Pixel(edge.x, edge.y), kFrameGrey) << edge.x << "," << edge.y;
  EXPECT_FALSE(shot.HasOtherThan(kWhite, {1, 1, 17, 123})) << "white between the frame and the picture";
  EXPECT_TRUE(shot.HasOtherThan(kWhite, {18, 10, 90, 82})) << "the product picture";
  EXPECT_TRUE(shot.HasOtherThan(kWhite, {105, 15, 361, 56})) << "the heading";
  EXPECT_TRUE(shot.HasOtherThan(kWhite, {21, 96, 85, 108})) << "the wordmark";
  EXPECT_FALSE(shot.HasOtherThan(kWhite, {105, 58, 255, 108})) << "the version labels are empty";

  const TPixels reference = LoadPng(TestBinFolder() + L"reference\\splash.png");
  ASSERT_FALSE(reference.Empty()) << "tests/reference/splash.png is missing";
  const TPixelDifference difference = ComparePixels(shot, reference, 40);
  EXPECT_LE(difference.Differing, difference.Total / 200)
      << difference.Differing << " of " << difference.Total << " pixels differ from the reference, by up to "
      << difference.Largest << "; the capture is bin/splash-captured.png";

  bool completionDialogSeen = false;
  for (int polls = 0; polls < 6000 && !completionDialogSeen && run.WaitForExit(20) == STILL_ACTIVE; ++polls)
    completionDialogSeen = run.FindAnyWindowNow(L"TSetupComlite") != nullptr;
  EXPECT_FALSE(completionDialogSeen);
  EXPECT_EQ(run.WaitForExit(), 0u);
  ExpectProductGone();
}

TEST_F(Removal, EnglishChosenOnTheCommandLineReachesTheSplash) {
  // A copy of the program with the English file in its language folder; the
  // stored language is Russian, which the entry makes current first.
  TTempFolder folder;
  const std::wstring program = folder.Path() + L"uninstall.exe";
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"uninstall.exe").c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(ForceDirectories(folder.Path() + L"uninstall"));
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"lang\\English.txt").c_str(),
                        (folder.Path() + L"uninstall\\English.txt").c_str(), FALSE));
  const std::wstring settings = GetSpecialFolder(CSIDL_COMMON_APPDATA) + L"HelmEquipment\\Settings.ini";
  WritePrivateProfileStringW(L"ML", L"!DefaultLanguage", L"1049", settings.c_str());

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
  EXPECT_EQ(run.WaitForExit(), 0u);
  ExpectProductGone();

  wchar_t stored[16] = {};
  GetPrivateProfileStringW(L"ML", L"!DefaultLanguage", L"", stored, 16, settings.c_str());
  EXPECT_STREQ(stored, L"1033");
  WritePrivateProfileStringW(L"ML", L"!DefaultLanguage", L"1049", settings.c_str());
}
