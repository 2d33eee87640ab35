// Language files without a byte-order mark, read by the real uninstall.exe
// across a whole run: the entry's first language change comes before it
// switches the default code page, the splash window's after; both must read
// a file the same way.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "Handles.h"
#include "MachineView.h"
#include "common/ProductConstants.h"
#include "common/ProductFixture_test.h"
#include "common/Product.h"
#include "ProgramPaths.h"
#include "LangFile.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "common/uSetupFunc.h"
#include "WindowProbe.h"

TEST(LangEncoding, AFileWithoutAMarkReadsTheSameBeforeAndAfterTheCodePageChanges) {
  // The title is read by the entry's first language change, the failure's
  // first line by the splash window's: a service that refuses to stop makes
  // the run end in the failure dialog, which shows both.
  const std::wstring title = L"Удаление «Керн»: проверка";
  const std::wstring failed = L"Удаление не выполнено.";
  const std::wstring text = L"!LanguageID=1049\r\n!LanguageName=Русский\r\nrs_setup_ApplicationTitle=" + title +
                            L"\r\nrs_setup_InstallError=" + failed + L"<BR>\r\n";
  const TStoredLanguage found;
  struct TCase {
    const char* Encoding;
    std::string Bytes;
  };
  const TCase cases[] = {{"code page 1251", ToNarrow(text, 1251)}, {"UTF-8", ToNarrow(text, CP_UTF8)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Encoding);
    CleanProduct();
    TTempFolder folder;
    const std::wstring program = folder.Path() + L"uninstall.exe";
    ASSERT_TRUE(CopyFileW((TestBinFolder() + L"uninstall.exe").c_str(), program.c_str(), FALSE));
    WriteTextFile(folder.Path() + L"uninstall\\Russian.txt", c.Bytes);
    TStoredLanguage::Set(L"1049");
    ASSERT_EQ(RunAndWait(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" install /refusestop"), 0u);

    TProgramRun run(L"\"" + program + L"\"");
    HWND dialog = run.WaitForWindow(L"#32770");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), title);
    // The failure's own words (the refused service, what remains) follow the
    // translated first line.
    const std::wstring message = ChildTexts(dialog).at(0);
    EXPECT_EQ(message.substr(0, failed.size() + 2), failed + L"\r\n");
    EXPECT_NE(message.find(L"System Error.  Code: 1052.\r\n" + SysErrorMessage(ERROR_INVALID_SERVICE_CONTROL)),
              std::wstring::npos);
    PressButton(dialog, ChildTexts(dialog).at(1));
    EXPECT_EQ(run.WaitForExit(), 1603u);
  }
  CleanProduct();
}

// A language file that is a link is not read: the removal's log names it, and
// the run goes on with the files that are files.
TEST(LangEncoding, ALanguageFileThatIsALinkIsNamedInTheRemovalsLog) {
  CleanProduct();
  TTempFolder folder, elsewhere;
  const std::wstring program = folder.Path() + L"uninstall.exe";
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"uninstall.exe").c_str(), program.c_str(), FALSE));
  WriteTextFile(elsewhere / L"target\\x.txt", "not a language");
  CreateDirectoryW((folder.Path() + L"uninstall").c_str(), nullptr);
  const std::wstring linked = folder.Path() + L"uninstall\\linked.txt";
  TFolderLink link(linked, elsewhere / L"target");
  ASSERT_TRUE(link.Planted());
  const std::wstring log = folder.Path() + L"run.log";
  EXPECT_EQ(RunAndWait(L"\"" + program + L"\" /quiet /log \"" + log + L"\""), 0u);
  const std::wstring text = DecodeLangText(ReadTextFile(log));
  EXPECT_NE(text.find(L"\\uninstall\\linked.txt: not read, it is a link"), std::wstring::npos) << ToNarrow(text);
  EXPECT_TRUE(link.Remove());
}

// The removal never waits on another program's hold of a language file, from
// before its language unit first reads the folder (Wine grants no such
// holds, so the mode the run sets is what is tried).
TEST(LangEncoding, TheRemovalsRunNeverWaitsOnALanguageFile) {
  EXPECT_EQ(RunAndWait(L"\"" + TestBinFolder() + L"entry-probe.exe\" /quiet /languagewait"), 0u);
}
