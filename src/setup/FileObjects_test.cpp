/*
 * Exercises the file objects against real files, real shortcuts and the user's real Start-menu
 * folder, not against substitutes. Most tests plant files in a temporary folder, run one operation
 * and then compare contents, attributes or the raised error. Retry behaviour is checked through
 * elapsed time, with files held open to force failures. The shortcut tests read links back through
 * the shell and need COM initialised on the test thread; the one that checks refused deletions
 * first redirects the Programs folder.
 */
#include "FileObjects.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <thread>

#include "BaseFolders.h"
#include "Handles.h"
#include "RaisedError_test.h"
#include "TestSupport.h"
#include "uSetup.h"

namespace {

// The tick count advances in steps of roughly 10 to 16 ms, so callers compare with bounds somewhat
// looser than the sum of the pauses.
ULONGLONG MillisecondsTaken(const std::function<void()>& aOperation) {
  ULONGLONG start = GetTickCount64();
  aOperation();
  return GetTickCount64() - start;
}

DWORD Attributes(const std::wstring& aPath) { return GetFileAttributesW(aPath.c_str()); }

// A shortcut as the shell's link object reads it back.
struct TShortcut {
  std::wstring Path, Arguments, Description, WorkingDirectory;
};

// Runs on the caller's thread, which must have COM initialised. The expectations do not stop the
// test, so callers make sure beforehand that the link exists.
TShortcut ReadShortcut(const std::wstring& aLink) {
  TComPtr<IShellLinkW> link;
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(link.Put())),
            S_OK);
  TComPtr<IPersistFile> file;
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Put()));
  EXPECT_EQ(file->Load(aLink.c_str(), STGM_READ), S_OK) << ToNarrow(aLink);
  // Zeroed, so that a getter that writes nothing yields an empty string.
  wchar_t text[4][INFOTIPSIZE] = {};
  // SLGP_RAWPATH returns the path as it is stored, without expanding environment variables.
  link->GetPath(text[0], INFOTIPSIZE, nullptr, SLGP_RAWPATH);
  link->GetArguments(text[1], INFOTIPSIZE);
  link->GetDescription(text[2], INFOTIPSIZE);
  link->GetWorkingDirectory(text[3], INFOTIPSIZE);
  return {text[0], text[1], text[2], text[3]};
}

// A folder of this test run below the user's Start-menu programs folder,
// removed with everything in it before and after.
class ProgramsSubfolder : public testing::Test {
protected:
  void SetUp() override { RemoveTree(Programs + Sub); }
  void TearDown() override { RemoveTree(Programs + Sub); }

  const std::wstring Programs = GetFolder(CSIDL_PROGRAMS, false);
  // The process id keeps test programs running at the same time out of one another's folder.
  const std::wstring Sub = L"Uninstall test " + std::to_wstring(GetCurrentProcessId());
  TTempFolder Temp;
};

}  // namespace

TEST(File, VersionTakesTheLowerHalfAndVersionStrAllFourParts) {
  const struct {
    std::wstring Path;
    DWORD Version;
    const wchar_t* VersionStr;
  } cases[] = {
      {TestBinFolder() + L"version-1.0.0.0.exe", 0, L"1.0.0.0"},
      {TestBinFolder() + L"version-7.5.0.1.exe", 1, L"7.5.0.1"},
      {TestBinFolder() + L"version-1.2.3.4.exe", 196612, L"1.2.3.4"},
      {TestBinFolder() + L"version-65535.1.65535.2.exe", 0xFFFF0002u, L"65535.1.65535.2"},  // unsigned throughout
      {TestBinFolder() + L"standin-noversion.exe", 0, L"0.0.0.0"},
      {TestBinFolder() + L"no such file.exe", 0, L"0.0.0.0"},
      {TestBinFolder() + L"Pavlar.exe", 5 << 16, L"1.0.5.0"},
      {TestBinFolder() + L"standin-9.9.5.0.exe", 5 << 16, L"9.9.5.0"},
  };
  for (const auto& c : cases) {
    TFile file(c.Path);
    EXPECT_EQ(file.Version(), c.Version) << ToNarrow(c.Path);
    EXPECT_EQ(file.VersionStr(), c.VersionStr) << ToNarrow(c.Path);
  }
}

TEST(File, ExistCountsFilesOnly) {
  TTempFolder temp;
  WriteTextFile(temp / L"a.txt", "a");
  CreateDirectoryW((temp / L"folder").c_str(), nullptr);
  EXPECT_TRUE(TFile(temp / L"a.txt").Exist());
  EXPECT_FALSE(TFile(temp / L"folder").Exist());
  EXPECT_FALSE(TFile(temp / L"missing.txt").Exist());
  EXPECT_FALSE(TFile(L"").Exist());
  THeldFile held(temp / L"a.txt");
  EXPECT_TRUE(TFile(temp / L"a.txt").Exist()) << "a file in use still exists";
}

// The hidden bit is set beforehand to show that switching read-only on and off leaves the other
// attributes as they were.
TEST(File, ReadOnlyTogglesOneBitAndIgnoresAMissingFile) {
  TTempFolder temp;
  TFile file(temp / L"a.txt");
  EXPECT_FALSE(file.GetReadOnly());
  file.SetReadOnly(true);
  EXPECT_FALSE(file.Exist()) << "nothing is created";

  WriteTextFile(file.Name(), "a");
  SetFileAttributesW(file.Name().c_str(), FILE_ATTRIBUTE_HIDDEN);
  file.SetReadOnly(true);
  EXPECT_TRUE(file.ReadOnly());
  // Wine adds the archive bit of its own accord; the bits that matter are these.
  const DWORD bits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
  EXPECT_EQ(Attributes(file.Name()) & bits, bits);
  file.SetReadOnly(false);
  EXPECT_FALSE(file.ReadOnly());
  EXPECT_EQ(Attributes(file.Name()) & bits, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

// Covers the three ways through Delete: no file at the start, a file deleted at the first attempt,
// and a file that stays held until the failures are used up.
TEST(File, DeleteSpendsItsAttemptsAndRaisesOnlyForAFileThatStays) {
  TTempFolder temp;
  TFile missing(temp / L"missing.txt");
  // Delete checks for the file before its retry loop; entering the loop would cost about 2.9
  // seconds.
  EXPECT_LT(MillisecondsTaken([&] { missing.Delete(); }), 1000u) << "a missing file returns at once";

  TFile free(temp / L"free.txt");
  WriteTextFile(free.Name(), "x");
  SetFileAttributesW(free.Name().c_str(), FILE_ATTRIBUTE_ARCHIVE);
  ULONGLONG taken = MillisecondsTaken([&] { free.Delete(); });
  EXPECT_FALSE(free.Exist());
  // After the successful attempt the loop goes on and meets 30 file-not-found failures. No pause
  // follows the last one, which makes 29 * 100 = 2900 ms; the bound leaves 100 ms for the coarse
  // clock.
  EXPECT_GE(taken, 2800u) << "29 pauses of 100 ms follow the deletion";

  TFile held(temp / L"held.txt");
  WriteTextFile(held.Name(), "x");
  {
    // The inner block ends the hold before the final check and before the temporary folder is
    // cleaned up.
    THeldFile holder(held.Name());
    TRaisedError raised = RaisedError([&] { held.Delete(); });
    EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
    EXPECT_EQ(raised.Code, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(raised.Message, OSErrorMessage(ERROR_SHARING_VIOLATION));
  }
  EXPECT_TRUE(held.Exist());
}

TEST(File, CopyToReplacesAndCreatesWhatTheTargetNeeds) {
  TTempFolder temp;
  const std::wstring source = temp / L"new\\Pavlar.exe";
  WriteTextFile(source, "new");
  const struct {
    const wchar_t* Case;
    std::wstring Target;
    bool TargetReadOnly;
    bool SourceReadOnly;
  } cases[] = {
      {L"over a read-only target", temp / L"old\\Pavlar.exe", true, false},
      {L"over a plain target", temp / L"old\\plain.exe", false, false},
      {L"into a missing folder chain", temp / L"a\\b\\c\\Pavlar.exe", false, false},
      {L"from a read-only source", temp / L"d\\Pavlar.exe", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Case));
    // A path holding "old" marks a case whose target exists beforehand, so the folder name chosen
    // for a new case matters.
    if (c.TargetReadOnly || c.Target.find(L"old") != std::wstring::npos) {
      WriteTextFile(c.Target, "old");
      if (c.TargetReadOnly) SetFileAttributesW(c.Target.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // The source is shared by the cases, so its attributes are set anew in every round and do not
    // carry over from the one before.
    SetFileAttributesW(source.c_str(), c.SourceReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
    TFile from(source), to(c.Target);
    from.CopyTo(to);
    EXPECT_EQ(ReadTextFile(c.Target), "new");
    EXPECT_EQ(to.ReadOnly(), c.SourceReadOnly) << "the copy takes the source's attributes";
  }
  // Takes back the read-only flag that the last case left on the source.
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// CopyTo checks the source before it clears the target's read-only flag or creates folders. The
// two targets cover both side effects: one exists and is read-only, the other lies in folders that
// do not exist.
TEST(File, CopyToFromAMissingFileRaisesItsPathAndTouchesNothing) {
  TTempFolder temp;
  const std::wstring target = temp / L"Pavlar.exe";
  WriteTextFile(target, "old");
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  TFile from(temp / L"missing\\Pavlar.exe"), to(target), elsewhere(temp / L"x\\y\\Pavlar.exe");
  for (TFile* t : {&to, &elsewhere}) {
    TRaisedError raised = RaisedError([&] { from.CopyTo(*t); });
    EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
    EXPECT_EQ(raised.Message, L"Файл не существует.\r\n" + from.Name());
  }
  EXPECT_EQ(ReadTextFile(target), "old");
  EXPECT_TRUE(to.ReadOnly());
  EXPECT_FALSE(DirectoryExists(temp / L"x")) << "no folder is created for a copy that cannot start";

  // A translation holding "%" is text, not a template.
  const wchar_t* const builtIn = rs_err_FileNotExist.c_str();
  // Passed through a formatter, these texts would ask for arguments nobody supplies; joined to the
  // path they come out unchanged.
  for (const wchar_t* translated : {L"100% missing: %s %d", L"%n%n%s"}) {
    rs_err_FileNotExist.SetText(translated);
    EXPECT_EQ(RaisedError([&] { from.CopyTo(to); }).Message, std::wstring(translated) + L"\r\n" + from.Name());
  }
  // The string is a global, so the built-in text goes back for the tests that run later in the
  // same process.
  rs_err_FileNotExist.SetText(builtIn);
}

// CopyTo allows 400 attempts with 100 ms pauses, about 40 seconds, so a hold of 700 ms costs it
// roughly seven failures before the copy succeeds.
TEST(File, CopyToWaitsForATargetHeldByAnotherProgram) {
  TTempFolder temp;
  const std::wstring source = temp / L"new.exe", target = temp / L"held.exe";
  WriteTextFile(source, "new");
  WriteTextFile(target, "old");
  // Held through a pointer so that the other thread can end the hold with reset().
  auto holder = std::make_unique<THeldFile>(target);
  std::thread release([&] {
    // How long the holder keeps the file is the case under test: a program
    // that lets go within the copy's retries. No state shows from outside
    // that an attempt has failed, so there is nothing to wait for instead.
    Sleep(700);
    holder.reset();
  });
  TFile from(source), to(target);
  TRaisedError raised = RaisedError([&] { from.CopyTo(to); });
  // Joined before the checks: the thread uses holder by reference, and destroying a std::thread
  // that is still joinable ends the program.
  release.join();
  EXPECT_EQ(raised.Kind, TRaisedError::rkNone) << ToNarrow(raised.Message);
  EXPECT_EQ(ReadTextFile(target), "new");
}

TEST(File, CopyToRaisesTheLastAttemptsErrorWhenEveryAttemptFailed) {
  TTempFolder temp;
  const std::wstring source = temp / L"new.exe", target = temp / L"held.exe";
  WriteTextFile(source, "new");
  WriteTextFile(target, "old");
  THeldFile holder(target);  // held for good: every attempt fails
  // Lowers the global attempt count on construction and restores it on destruction, however the
  // test ends. With the usual 400 attempts the failure would take some 40 seconds to arrive.
  struct TAttempts {
    int Before = SetCopyAttempts(3);
    ~TAttempts() { SetCopyAttempts(Before); }
  } attempts;
  TFile from(source), to(target);
  TRaisedError raised;
  const ULONGLONG taken = MillisecondsTaken([&] { raised = RaisedError([&] { from.CopyTo(to); }); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
  EXPECT_EQ(raised.Code, ERROR_SHARING_VIOLATION);
  EXPECT_EQ(raised.Message, OSErrorMessage(ERROR_SHARING_VIOLATION));
  // A copy pauses after its last failure as well: 3 * 100 = 300 ms. Pausing only between the
  // attempts would give 200, so 250 tells the two apart and still allows for the clock.
  EXPECT_GE(taken, 250u) << "a pause after each failed attempt";
  EXPECT_LT(taken, 3000u);
  EXPECT_EQ(ReadTextFile(target), "old");
}

TEST(FileControl, CopiesSourceOverTargetAndHandsBackReplacedFiles) {
  TTempFolder temp;
  WriteTextFile(temp / L"a.txt", "a");
  WriteTextFile(temp / L"b.txt", "b");
  TFileControl control(temp / L"a.txt", temp / L"out\\x.txt");
  EXPECT_EQ(control.Source()->Name(), temp / L"a.txt");
  EXPECT_EQ(control.Target()->Name(), temp / L"out\\x.txt");
  control.Copy();
  EXPECT_EQ(ReadTextFile(temp / L"out\\x.txt"), "a");

  std::unique_ptr<TFile> old = control.SetSource(std::make_unique<TFile>(temp / L"b.txt"));
  // Stops here on null, because the next line dereferences the pointer.
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Name(), temp / L"a.txt");
  old = control.SetTarget(std::make_unique<TFile>(temp / L"out\\y.txt"));
  EXPECT_EQ(old->Name(), temp / L"out\\x.txt");
  control.Copy();
  EXPECT_EQ(ReadTextFile(temp / L"out\\y.txt"), "b");

  // The error from CopyTo passes through Copy unchanged and names the source, not the target.
  TFileControl missing(temp / L"none.txt", temp / L"z.txt");
  EXPECT_EQ(RaisedError([&] { missing.Copy(); }).Message, L"Файл не существует.\r\n" + temp / L"none.txt");
}

TEST_F(ProgramsSubfolder, CreateLinkWithADescriptionMakesItTheArgumentsToo) {
  // The paths below are built by plain joining, which relies on this closing backslash.
  ASSERT_EQ(Programs.back(), L'\\');
  TFile file(TestBinFolder() + L"version-1.0.0.0.exe");
  file.CreateLink(Sub + L"\\Group\\", L"Pavlar Console");
  const std::wstring link = Programs + Sub + L"\\Group\\Pavlar Console.lnk";
  // An assertion, not an expectation: reading back a link that is missing would only add
  // misleading failures.
  ASSERT_TRUE(FileExists(link));
  TShortcut shortcut = ReadShortcut(link);
  EXPECT_EQ(shortcut.Path, file.Name());
  EXPECT_EQ(shortcut.Arguments, L"Pavlar Console");
  EXPECT_EQ(shortcut.Description, L"Pavlar Console");
  EXPECT_EQ(shortcut.WorkingDirectory, TestBinFolder());

  // The folder form removes the whole group; a file at the path is left alone.
  WriteTextFile(Programs + Sub + L"\\notes.txt", "keep");
  file.RemoveLink(Sub + L"\\notes.txt");
  EXPECT_TRUE(FileExists(Programs + Sub + L"\\notes.txt"));
  file.RemoveLink(Sub + L"\\Group");
  EXPECT_FALSE(DirectoryExists(Programs + Sub + L"\\Group"));
  EXPECT_TRUE(FileExists(Programs + Sub + L"\\notes.txt"));
  file.RemoveLink(Sub + L"\\Group");  // gone already: nothing happens
}

TEST(File, RemoveLinkRefusesEverythingButAFolderBelowThePrograms) {
  // The user's Programs folder lies in a temporary folder for this test, so
  // that a delete that went too far would take only what the test planted.
  TTempFolder temp;
  const std::wstring programs = temp / L"Start Menu\\Programs\\";
  WriteTextFile(programs + L"Group\\Pavlar.lnk", "link");
  WriteTextFile(temp / L"Start Menu\\Other.lnk", "other");
  WriteTextFile(temp / L"keep.txt", "keep");
  TUserShellFolder redirect(L"Programs");
  // These assertions protect the user's own Start menu: if the redirection did not take hold, the
  // RemoveLink calls below would work on the real Programs folder.
  ASSERT_TRUE(redirect.Set(ExcludeTrailingPathDelimiter(programs)));
  ASSERT_EQ(GetFolder(CSIDL_PROGRAMS, false), programs);
  // The complete listing is compared after every refusal, so a deletion anywhere in the temporary
  // folder shows.
  const std::vector<std::wstring> planted = ListTree(temp.Path());
  const std::wstring refused = L"Папка ярлыков не удалена: её путь должен вести в папку внутри папки «Программы» меню «Пуск».\r\n";

  TFile file(TestBinFolder() + L"version-1.0.0.0.exe");
  // The empty target and the lone backslash contain no name, "C:\Windows" fails on its colon, and
  // the others contain a name of only dots and spaces. "Group\..\Group" is refused although it
  // would resolve to a folder below Programs: names are judged one by one, and nothing is
  // resolved.
  for (const wchar_t* target : {L"", L"\\", L".", L"..", L"..\\..", L"Group\\..", L"Group\\..\\..", L"Group\\.",
                                L"Group/../..", L". .", L"C:\\Windows", L"Group\\..\\Group"}) {
    SCOPED_TRACE(ToNarrow(target));
    TRaisedError raised = RaisedError([&] { file.RemoveLink(target); });
    EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
    EXPECT_EQ(raised.Message, refused + programs + target);
    EXPECT_EQ(ListTree(temp.Path()), planted);
  }

  // A Programs folder the shell cannot give is a lone "\": the drive's root.
  ASSERT_TRUE(redirect.Set(L""));
  ASSERT_EQ(GetFolder(CSIDL_PROGRAMS, false), L"\\");
  // The target itself is acceptable here; the refusal comes from the Programs path, which is too
  // short to be a full one.
  EXPECT_EQ(RaisedError([&] { file.RemoveLink(L"Group"); }).Message, refused + L"\\Group");
  EXPECT_EQ(ListTree(temp.Path()), planted);

  // The same target that was just refused now goes through, which shows that the refusals were not
  // due to the name "Group".
  ASSERT_TRUE(redirect.Set(ExcludeTrailingPathDelimiter(programs)));
  file.RemoveLink(L"Group");
  EXPECT_FALSE(DirectoryExists(programs + L"Group"));
  EXPECT_TRUE(DirectoryExists(programs));
  EXPECT_TRUE(FileExists(temp / L"Start Menu\\Other.lnk"));
}

TEST_F(ProgramsSubfolder, CreateLinkInAFolderReportsThePathThatRemoveLinkDeletes) {
  TFile file(TestBinFolder() + L"version-1.0.0.0.exe");
  // Both start with old text to show that the calls replace the contents and do not append to
  // them.
  std::wstring created = L"stale", removed = L"stale";
  file.CreateLink(Sub, L"Сервер", L"Описание", created);
  EXPECT_EQ(created, Programs + Sub + L"\\Сервер.lnk");
  ASSERT_TRUE(FileExists(created));
  TShortcut shortcut = ReadShortcut(created);
  EXPECT_EQ(shortcut.Path, file.Name());
  // Unlike the form with only a description, this one stores no arguments.
  EXPECT_EQ(shortcut.Arguments, L"");
  EXPECT_EQ(shortcut.Description, L"Описание");
  EXPECT_EQ(shortcut.WorkingDirectory, TestBinFolder());

  file.RemoveLink(Sub, L"Сервер", removed);
  EXPECT_EQ(removed, created);
  EXPECT_FALSE(FileExists(created));
  EXPECT_TRUE(DirectoryExists(Programs + Sub)) << "only the shortcut goes";
}

TEST_F(ProgramsSubfolder, CreateShellLinkReportsAFailedSaveAndRaisesWithoutCom) {
  const std::wstring target = TestBinFolder() + L"version-1.0.0.0.exe";
  WriteTextFile(Temp / L"file", "a file where a folder should be");
  // A plain file stands where the shortcut's folder would have to be, so the folder cannot be
  // created and the save fails; that is reported as false, not raised.
  EXPECT_FALSE(CreateShellLink(target, Temp / L"file\\x.lnk", L"d", L"a"));
  EXPECT_TRUE(CreateShellLink(target, Temp / L"a\\b\\x.lnk", L"d", L"a"));
  EXPECT_TRUE(FileExists(Temp / L"a\\b\\x.lnk"));

  TRaisedError raised;
  // COM is initialised per thread, and this new thread does not do it. The expected error also
  // relies on no other thread having entered the multithreaded apartment, which an uninitialised
  // thread would join implicitly.
  std::thread withoutCom(
      [&] { raised = RaisedError([&] { CreateShellLink(target, Temp / L"y.lnk", L"d", L"a"); }); });
  // raised is written by the other thread and may be read only after the join.
  withoutCom.join();
  EXPECT_EQ(raised.Kind, TRaisedError::rkOleError);
  EXPECT_EQ(raised.Code, CO_E_NOTINITIALIZED);
  // Wine has no text of its own for this code; Windows has.
  const std::wstring text = SysErrorMessage(CO_E_NOTINITIALIZED);
  EXPECT_EQ(raised.Message, text.empty() ? L"OLE error 800401F0" : text);
}
