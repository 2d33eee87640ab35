// Language-file generation, run by the real program from a copy in a folder
// of its own (the file is written beside the program).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "run/ProgramUnits.h"
#include "ResourceStrings.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "Units.h"
#include "WindowProbe.h"

namespace {

// Sections is needed beside the map because the map sorts its names and so loses the file's order.
// Lines that come before the first section header are kept under the empty name.
struct TLangFile {
  std::vector<std::wstring> Sections;                            // in file order
  std::map<std::wstring, std::vector<std::wstring>> Lines;       // section -> key=value lines in order
};

// Chooses the decoding by the byte-order mark, which is left out of the result. After FF FE the
// bytes are taken as UTF-16 units, two bytes to a wchar_t as on Windows: 10 bytes give (10 - 2) /
// 2 = 4 characters. Text marked as UTF-8 and text without a mark both go through ToWide.
std::wstring DecodeText(const std::string& aBytes) {
  // The casts matter because plain char may be signed: the byte FF would then compare as -1 and
  // never equal 0xFF.
  if (aBytes.size() >= 2 && static_cast<unsigned char>(aBytes[0]) == 0xFF && static_cast<unsigned char>(aBytes[1]) == 0xFE)
    return std::wstring(reinterpret_cast<const wchar_t*>(aBytes.data() + 2), (aBytes.size() - 2) / 2);
  if (aBytes.size() >= 3 && aBytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return ToWide(aBytes.substr(3));
  return ToWide(aBytes);
}

// Cuts at each line feed, takes off one carriage return before it and drops lines that are then
// empty: "a\r\n\r\nb" gives "a" and "b". Because no empty line is returned, ReadLangFile may call
// front() and back() on each without a check.
std::vector<std::wstring> SplitLines(const std::wstring& aText) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < aText.size()) {
    size_t end = aText.find(L'\n', start);
    // A last line without a line feed runs to the end of the text; start then becomes size + 1,
    // which ends the loop.
    if (end == std::wstring::npos) end = aText.size();
    std::wstring line = aText.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TLangFile ReadLangFile(const std::wstring& aPath) {
  TLangFile file;
  std::wstring section;
  for (const std::wstring& line : SplitLines(DecodeText(ReadTextFile(aPath)))) {
    // One character cannot be both brackets, so a header has at least two and the length size - 2
    // below cannot wrap around.
    if (line.front() == L'[' && line.back() == L']') {
      section = line.substr(1, line.size() - 2);
      file.Sections.push_back(section);
    } else {
      file.Lines[section].push_back(line);
    }
  }
  return file;
}

// Cuts at the first "=", so a value may contain more of them. A line without one is returned
// whole, since find then gives npos.
std::wstring KeyOf(const std::wstring& aLine) { return aLine.substr(0, aLine.find(L'=')); }

// The test framework makes a new fixture for each test, so each has its own folder and program
// copy, and no test sees a language file left by another. The program names the file after itself,
// which is why LangFile can tell the path beforehand.
class Generation : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // program.
    ASSERT_TRUE(CopyFileW((TestBinFolder() + L"uninstall.exe").c_str(), Program().c_str(), FALSE));
  }
  std::wstring Program() const { return folder.Path() + L"Uninstall.exe"; }
  std::wstring LangFile() const { return folder.Path() + L"Uninstall.lang"; }
  // The quotes keep the path one argument even when the temporary folder's path contains spaces.
  DWORD Run(const std::wstring& aArguments) { return RunAndWait(L"\"" + Program() + L"\" " + aArguments); }

  TTempFolder folder;
};

// The order matters: the first test compares these names by position with the first keys of
// "!Strings". A message added to the front of that section needs its name here at the same place.
const wchar_t* const kDialogIdents[] = {
    L"SOKButton",        L"SCancelButton",   L"SYesButton",       L"SNoButton",          L"SHelpButton",
    L"SCloseButton",     L"SIgnoreButton",   L"SRetryButton",     L"SAbortButton",       L"SAllButton",
    L"SMsgDlgWarning",   L"SMsgDlgError",    L"SMsgDlgInformation", L"SMsgDlgConfirm",   L"SMsgDlgYes",
    L"SMsgDlgNo",        L"SMsgDlgOK",       L"SMsgDlgCancel",    L"SMsgDlgHelp",        L"SMsgDlgHelpNone",
    L"SMsgDlgHelpHelp",  L"SMsgDlgAbort",    L"SMsgDlgRetry",     L"SMsgDlgIgnore",      L"SMsgDlgAll",
    L"SMsgDlgNoToAll",   L"SMsgDlgYesToAll", L"SConfirmCreateDir", L"SSelectDirCap",     L"SDirNameCap",
    L"SDrivesCap",       L"SDirsCap",        L"SFilesCap",        L"SNetworkCap"};

// Compares keys exactly, case included, and returns the first match. The result for a missing key,
// npos, is larger than any position, so check for it before using the result as an index or
// comparing it with "greater than".
size_t IndexOf(const std::vector<std::wstring>& aLines, const std::wstring& aKey) {
  for (size_t i = 0; i < aLines.size(); ++i)
    if (KeyOf(aLines[i]) == aKey) return i;
  return std::wstring::npos;
}

}  // namespace

TEST_F(Generation, WritesTheHeaderEveryMessageAndEveryFormInUtf16) {
  EXPECT_EQ(Run(L"-GenAll"), 0u);
  std::string bytes = ReadTextFile(LangFile());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "a new file is UTF-16 so that Cyrillic survives any code page";

  TLangFile file = ReadLangFile(LangFile());
  ASSERT_GE(file.Sections.size(), 2u);
  EXPECT_EQ(file.Sections[0], L"!");
  EXPECT_EQ(file.Sections[1], L"!Strings");
  EXPECT_EQ(file.Lines[L"!"], (std::vector<std::wstring>{L"!LanguageID=1049", L"!LanguageName=Русский (Россия)",
                                                         L"!TranslationAuthor=", L"!TranslationAuthorEmail="}));

  const std::vector<std::wstring>& strings = file.Lines[L"!Strings"];
  // Strictly greater, because the key right after the dialog names is read below as
  // strings[std::size(kDialogIdents)].
  ASSERT_GT(strings.size(), std::size(kDialogIdents));
  for (size_t i = 0; i < std::size(kDialogIdents); ++i) EXPECT_EQ(KeyOf(strings[i]), kDialogIdents[i]);
  EXPECT_EQ(strings[0], L"SOKButton=ОК");
  EXPECT_EQ(strings[22], L"SMsgDlgRetry=П&овторить");

  // The base library's messages come next, then the setup units' in their start-up order.
  size_t base = IndexOf(strings, L"s_err_ElementNotExist"), setup = IndexOf(strings, L"rs_err_ServiceStartError"),
         setupFunc = IndexOf(strings, L"rs_setup_CompareVersion"), error = IndexOf(strings, L"rs_setup_InstallError");
  ASSERT_NE(base, std::wstring::npos);
  // rfind with position 0 can match only at the start, so this tests the prefix; the form keys
  // below are tested the same way.
  EXPECT_EQ(KeyOf(strings[std::size(kDialogIdents)]).rfind(L"s_err_", 0), 0u);
  EXPECT_LT(base, setup);
  EXPECT_LT(setup, setupFunc);
  EXPECT_LT(setupFunc, error);
  EXPECT_EQ(strings[error], L"rs_setup_InstallError=Установка ДКР завершилась ошибкой.<BR>");
  // The maker's name, as the splash window's wordmark spells it, for the entry's "Publisher".
  ASSERT_NE(IndexOf(strings, L"rs_setup_Publisher"), std::wstring::npos);
  EXPECT_EQ(strings[IndexOf(strings, L"rs_setup_Publisher")], L"rs_setup_Publisher=ORVANTIS");

  // Each registered form has its section, its keys sorted and led by its class name.
  EXPECT_EQ(file.Sections, (std::vector<std::wstring>{L"!", L"!Strings", L"TLogo", L"TSetupComlite"}));
  for (const wchar_t* form : {L"TLogo", L"TSetupComlite"}) {
    const std::vector<std::wstring>& lines = file.Lines[form];
    ASSERT_FALSE(lines.empty()) << ToNarrow(form);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind(std::wstring(form) + L".", 0), 0u) << ToNarrow(lines[i]);
      if (i > 0) {
        // Strictly less, without regard to case: this also rules out two keys in a form that
        // differ only in case.
        EXPECT_LT(_wcsicmp(KeyOf(lines[i - 1]).c_str(), KeyOf(lines[i]).c_str()), 0) << ToNarrow(lines[i]);
      }
    }
  }
  EXPECT_NE(IndexOf(file.Lines[L"TLogo"], L"TLogo.Label1.Caption"), std::wstring::npos);
  EXPECT_NE(IndexOf(file.Lines[L"TSetupComlite"], L"TSetupComlite.chkSetup.Caption"), std::wstring::npos);
}

TEST_F(Generation, EveryMessageTheProgramRegistersIsInAFreshTemplate) {
  // The program's own units, started and shut down here, say what it registers.
  std::set<std::wstring> registered;
  {
    // This test process may have registered strings of its own already. Only entries from this
    // position on are taken as the ones the units' start-up added.
    const size_t before = RegisteredStrings().size();
    // The run keeps just a view of the list, so what ProgramUnits returns must outlive it. The end
    // of this block shuts the units down before the real program is run; the names were copied
    // into the set by then.
    TUnitsRun units(ProgramUnits());
    const std::vector<TRegisteredString> all = RegisteredStrings();
    for (size_t i = before; i < all.size(); ++i) registered.insert(all[i].Ident);
  }
  // Guards the loop below, which would pass without checking anything if the set were empty.
  ASSERT_TRUE(registered.count(L"SOSError")) << "the platform's own messages count too";

  ASSERT_EQ(Run(L"-GenAll"), 0u);
  // Copied by value, because the TLangFile it comes from is a temporary that is gone after this
  // statement.
  const std::vector<std::wstring> strings = ReadLangFile(LangFile()).Lines[L"!Strings"];
  for (const std::wstring& ident : registered)
    EXPECT_NE(IndexOf(strings, ident), std::wstring::npos) << "missing: " << ToNarrow(ident);
  // The platform registers before the language unit starts; its messages come
  // after the ordered ones, the last unit's included.
  EXPECT_GT(IndexOf(strings, L"SOSError"), IndexOf(strings, L"rs_setup_uninstall"));
  // For a missing key, at() throws on npos, which fails the test instead of reading past the end.
  EXPECT_EQ(strings.at(IndexOf(strings, L"SOSError")), L"SOSError=System Error.  Code: %d.<BR>%s%s");
}

TEST_F(Generation, ASecondRunKeepsTheHeaderAndRewritesKeysInPlace) {
  ASSERT_EQ(Run(L"/genall"), 0u);
  TLangFile first = ReadLangFile(LangFile());
  // These edits stand for a translator's work between two runs: a filled header value, a changed
  // message and a key the program does not register. The file already begins with the UTF-16 mark,
  // so the Cyrillic name is stored unharmed.
  WritePrivateProfileStringW(L"!", L"!TranslationAuthor", L"Переводчик", LangFile().c_str());
  WritePrivateProfileStringW(L"!Strings", L"rs_setup_Driver", L"changed", LangFile().c_str());
  WritePrivateProfileStringW(L"!Strings", L"rs_old_Message", L"kept", LangFile().c_str());

  ASSERT_EQ(Run(L"/genall"), 0u);
  TLangFile second = ReadLangFile(LangFile());
  EXPECT_EQ(second.Lines[L"!"][2], L"!TranslationAuthor=Переводчик");
  // The whole section is compared, order included: "changed" must be replaced by the program's own
  // text at its old place, while the unknown key stays at the end, where the edit had added it.
  std::vector<std::wstring> expected = first.Lines[L"!Strings"];
  expected.push_back(L"rs_old_Message=kept");
  EXPECT_EQ(second.Lines[L"!Strings"], expected);
  EXPECT_EQ(second.Sections, first.Sections);
}

TEST_F(Generation, AnEmptyFileIsBegunAsANewOne) {
  // What a run leaves that could not write the byte-order mark.
  WriteTextFile(LangFile(), "");
  ASSERT_EQ(Run(L"-GenAll"), 0u);
  EXPECT_EQ(ReadTextFile(LangFile()).substr(0, 2), "\xFF\xFE");
  TLangFile file = ReadLangFile(LangFile());
  EXPECT_EQ(file.Sections.at(0), L"!");
  EXPECT_EQ(file.Lines[L"!"].at(1), L"!LanguageName=Русский (Россия)");
  EXPECT_NE(IndexOf(file.Lines[L"!Strings"], L"rs_setup_uninstall"), std::wstring::npos);
  EXPECT_EQ(file.Lines[L"!Strings"].at(IndexOf(file.Lines[L"!Strings"], L"rs_setup_uninstall")),
            L"rs_setup_uninstall=Удаление ДКР");
}

TEST_F(Generation, OnlyTheSwitchWithItsPrefixWritesAFile) {
  // The three runs share one folder, so a file written by an earlier one also fails those after
  // it; the first failure names the arguments at fault.
  for (const wchar_t* arguments : {L"GenAll", L"", L"--GenAll"}) {
    EXPECT_EQ(Run(arguments), 0u);
    EXPECT_EQ(GetFileAttributesW(LangFile().c_str()), INVALID_FILE_ATTRIBUTES) << ToNarrow(arguments);
  }
}

TEST_F(Generation, AFileThatCannotBeWrittenEndsTheRunWithTheWriteError) {
  // A folder in the file's place: every write to it fails, as in a folder the
  // user may not write to.
  ASSERT_TRUE(CreateDirectoryW(LangFile().c_str(), nullptr));
  // Started without waiting for its end, since the program stays in its error dialog until the
  // test presses the button.
  TProgramRun run(L"\"" + Program() + L"\" -GenAll");
  // "#32770" is the window class of the system's dialogs.
  HWND dialog = run.WaitForWindow(L"#32770");
  ASSERT_NE(dialog, nullptr);
  // The expected text comes from the same error class, so the test holds in whatever language the
  // system words its errors. The first child text is the message, the second the caption of the
  // button to press.
  EXPECT_EQ(ChildTexts(dialog).at(0),
            L"Unable to write to " + LangFile() + L"\r\n" + EOSError(ERROR_ACCESS_DENIED).Message());
  PressButton(dialog, ChildTexts(dialog).at(1));
  EXPECT_EQ(run.WaitForExit(), 1603u);
  RemoveDirectoryW(LangFile().c_str());
}

TEST_F(Generation, AWriteThatFailsAtShutdownIsReportedAndEndsWith1603) {
  // The program's entry with a removal that takes a while (the test double of
  // the program); the template is held once the splash shows, so the last
  // writes, which come at shutdown, fail.
  const std::wstring probe = folder.Path() + L"Probe.exe", template_ = folder.Path() + L"Probe.lang";
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"entry-probe.exe").c_str(), probe.c_str(), FALSE));
  // The slow removal leaves time to take hold of the template between the splash window's
  // appearance and the shutdown.
  TProgramRun run(L"\"" + probe + L"\" -GenAll /sleep:2000");
  // The splash is created only after the units' start-up, so the program has got through that
  // before the file is held.
  ASSERT_NE(run.WaitForWindow(L"TLogo"), nullptr);
  // Owned through a pointer so that the hold can be let go before the test ends.
  auto held = std::make_unique<THeldFile>(template_);
  HWND dialog = run.WaitForWindow(L"#32770");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(dialog), L"Установка Орвантис ПРВ");
  EXPECT_EQ(ChildTexts(dialog).at(0),
            L"Unable to write to " + template_ + L"\r\n" + EOSError(ERROR_SHARING_VIOLATION).Message());
  held.reset();
  PressButton(dialog, ChildTexts(dialog).at(1));
  EXPECT_EQ(run.WaitForExit(), 1603u);
}

TEST_F(Generation, TheEnglishFileTranslatesEveryKeyOfTheTemplate) {
  ASSERT_EQ(Run(L"-GenAll"), 0u);
  TLangFile templateFile = ReadLangFile(LangFile());
  std::set<std::wstring> english;
  for (const std::wstring& line : SplitLines(DecodeText(ReadTextFile(TestBinFolder() + L"lang\\English.txt")))) {
    size_t equals = line.find(L'=');
    // A key with nothing after its "=" is left out, so an entry without a translation counts as
    // missing. Section names are not looked at here: keys are compared across the whole English
    // file.
    if (equals != std::wstring::npos && equals + 1 < line.size()) english.insert(line.substr(0, equals));
  }
  EXPECT_TRUE(english.count(L"!LanguageID"));
  for (const auto& [section, lines] : templateFile.Lines) {
    // The header describes the file itself and holds values that may stay empty, such as the
    // author, so it is not held to this rule.
    if (section == L"!") continue;
    for (const std::wstring& line : lines)
      EXPECT_TRUE(english.count(KeyOf(line))) << "no English for " << ToNarrow(KeyOf(line));
  }
}
