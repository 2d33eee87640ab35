#include <gtest/gtest.h>

#include <shlobj.h>

#include "Handles.h"
#include "common/ProductFixture_test.h"
#include "ProgramPaths.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"

namespace {

const std::wstring kTitle = L"Установка Орвантис ПРВ";
const std::wstring kInstallError = L"Установка ДКР завершилась ошибкой.\r\n";

std::wstring Program(const wchar_t* aName) { return L"\"" + TestBinFolder() + aName + L"\""; }

bool HasIcon(HWND aDialog) {
  for (HWND child = GetWindow(aDialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (WindowClass(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return true;
  return false;
}

}  // namespace

TEST(Entry, AFailureShowsOneCentredDialogAndEndsWith1603) {
  struct TCase {
    const wchar_t* Arguments;
    std::wstring Message;
  };
  const TCase cases[] = {
      {L"\"/fail:Диск недоступен\"", kInstallError + L"Диск недоступен"},
      {L"/fail:", kInstallError},  // an empty message leaves the first text alone
      {L"/os:5", kInstallError + L"System Error.  Code: 5.\r\n" + SysErrorMessage(5)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Arguments));
    TProgramRun run(Program(L"entry-probe.exe") + L" " + c.Arguments);
    HWND dialog = run.WaitForWindow(L"#32770");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), kTitle);
    std::vector<std::wstring> texts = ChildTexts(dialog);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], c.Message);
    EXPECT_EQ(texts[1], L"ОК");  // Cyrillic: the dialogs speak Russian
    EXPECT_FALSE(HasIcon(dialog));

    RECT frame;
    GetWindowRect(dialog, &frame);
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);

    EXPECT_EQ(run.WaitForExit(300), STILL_ACTIVE) << "the program must wait for the user";
    ASSERT_TRUE(PressButton(dialog, texts[1]));
    EXPECT_EQ(run.WaitForExit(), 1603u);
  }
}

TEST(Entry, ARunWithoutFailureShowsNoDialogAndEndsWith0) {
  for (const wchar_t* program : {L"entry-probe.exe", L"uninstall.exe"}) {
    TProgramRun run(Program(program));
    EXPECT_EQ(run.WaitForExit(), 0u) << ToNarrow(program);
  }
}

TEST(Entry, ARemovalThatARestartFinishesShowsNoDialogAndEndsWith3010) {
  TProgramRun run(Program(L"entry-probe.exe") + L" /restart");
  EXPECT_FALSE(run.ShowsWindowBeforeExit(L"#32770", false, 60000));
  EXPECT_EQ(run.WaitForExit(), 3010u);
}

TEST(Entry, LanguageSwitchesStoreRussianThenEnglish) {
  struct TCase {
    const wchar_t* Arguments;
    const wchar_t* StoredBefore;
    const wchar_t* StoredAfter;
  };
  const TCase cases[] = {
      {L"-ru -en", L"1049", L"1033"},
      {L"-en -ru", L"1049", L"1033"},   // the order of the arguments does not matter
      {L"/RU", L"1033", L"1049"},
      {L"-En other \\x", L"1049", L"1033"},
      {L"\\ru", L"1033", L"1033"},      // a backslash does not introduce the language switches
      {L"--ru -ru:1 ru uninstall", L"1033", L"1033"},
      {L"\\NoOrvantisLogo -ru", L"1033", L"1049"},
  };
  const TStoredLanguage found;
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Arguments));
    TStoredLanguage::Set(c.StoredBefore);
    EXPECT_EQ(RunAndWait(Program(L"uninstall.exe") + L" " + c.Arguments), 0u);
    EXPECT_EQ(TStoredLanguage::Get(), c.StoredAfter);
  }
}

TEST(Entry, TheSwitchListAppearsInTheLanguageTheSwitchesChoose) {
  // A copy of the program with the English file in its language folder.
  TTempFolder folder;
  const std::wstring program = CopyProgramWithEnglish(folder.Path());
  ASSERT_FALSE(HasFailure());
  const TStoredLanguage found;
  TStoredLanguage::Set(L"1049");
  TProgramRun run(L"\"" + program + L"\" -en /?");
  HWND dialog = run.WaitForWindow(L"#32770");
  ASSERT_NE(dialog, nullptr);
  const std::vector<std::wstring> texts = ChildTexts(dialog);
  ASSERT_EQ(texts.size(), 2u);
  // Under the line that names the program and its version.
  EXPECT_NE(texts[0].find(L"\r\n\r\nRemoves DKR from this computer.\r\n"), std::wstring::npos) << ToNarrow(texts[0]);
  PressButton(dialog, texts[1]);
  EXPECT_EQ(run.WaitForExit(), 0u);
  EXPECT_EQ(TStoredLanguage::Get(), L"1033");
}

// Settings that an administrator's run can neither read nor write still let
// "-ru" choose the run's language. English is this machine's default (Wine
// loads no Russian keyboard) and is stored, and each copy has the English
// file, so a run that lost the switch would show the English switch list.
TEST(Entry, TheSwitchChoosesTheRunsLanguageWhereTheSettingsCannotTakeIt) {
  const TStoredLanguage found;
  TStoredLanguage::Set(L"1033");
  struct TCase {
    const char* Case;
    const wchar_t* Program;
    const wchar_t* Arguments;
    bool HoldSettings;
    const wchar_t* Version;  // the program's file version; the probe has none
  };
  const TCase cases[] = {
      {"the settings file held without sharing", L"uninstall.exe", L"-ru /?", true, UNINSTALL_VERSION},
      // The probe's seam has an ordinary user own the settings folder, which
      // is then refused for safety.
      {"the settings refused for safety", L"entry-probe.exe", L"/plantedsettings -ru /?", false, L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    TTempFolder folder;
    const std::wstring program = CopyProgramWithEnglish(folder.Path(), c.Program);
    ASSERT_TRUE(FileExists(program));
    TOwnedKernelHandle held;
    if (c.HoldSettings) {
      held.Reset(CreateFileW(SettingsFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held);
    }
    TProgramRun run(L"\"" + program + L"\" " + c.Arguments);
    HWND dialog = run.WaitForWindow(L"#32770");
    ASSERT_NE(dialog, nullptr);
    const std::vector<std::wstring> texts = ChildTexts(dialog);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], UsageTextFor(c.Version));
    PressButton(dialog, texts[1]);
    EXPECT_EQ(run.WaitForExit(), 0u);
    held.Reset();
    EXPECT_EQ(TStoredLanguage::Get(), L"1033") << "stored nothing";
  }
}

TEST(Entry, SwitchFunctionsReadTheirPrefixes) {
  // The test program's own command line holds none of the switches.
  EXPECT_FALSE(HasNoLogoSwitch());
  EXPECT_FALSE(HasCheckVersionSwitch());
  // The probe's exit code: 1 when it reads "NoOrvantisLogo", plus 2 for "CheckVersionBeforeInstall".
  struct TCase {
    const wchar_t* Arguments;
    DWORD Read;
  };
  const TCase cases[] = {
      {L"", 0},
      {L"/NoOrvantisLogo", 1},
      {L"-checkversionbeforeinstall", 2},
      {L"\\NOORVANTISLOGO -CheckVersionBeforeInstall", 3},
      {L"--NoOrvantisLogo +CheckVersionBeforeInstall NoOrvantisLogo /CheckVersionBeforeInstall:1", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(RunAndWait(Program(L"entry-probe.exe") + L" /switches " + c.Arguments), c.Read) << ToNarrow(c.Arguments);
}
