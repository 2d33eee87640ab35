/*
 * Runs the log file writer against real files in temporary folders and reads back what it left
 * there. The tests cover line layout, sharing between two writers, the refusal of unsuitable
 * places, the access list of a new log, and the route from LogStep through the logger to the file.
 * Two pieces of process-wide state are touched, the source of the log owner and the logger
 * singleton, and the tests that change them put them back, so that the next test starts clean.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <iterator>

#include "BaseLogFile.h"
#include "BaseLogger.h"
#include "FileOwner.h"
#include "TestSupport.h"

namespace {

// The file's text after its byte-order mark, split at CR LF (the last, empty piece dropped).
std::vector<std::wstring> LinesOf(const std::string& aBytes) {
  std::vector<std::wstring> lines;
  std::wstring text = ToWide(aBytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? aBytes.substr(3) : aBytes);
  // When the text ends in CR LF, start lands exactly on size() and the loop stops, so no empty
  // piece is added. A last line without CR LF is still kept, since end then falls back to size().
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A log line without its time, module and thread columns: "DD HH:MM:SS.ZZZ" and
// two 10-character columns, with the two-space joints.
std::wstring AfterThread(const std::wstring& aLine) { return aLine.size() > 37 ? aLine.substr(37) : L""; }

// aText may not be longer than aWidth: the subtraction is unsigned and would wrap round to a huge
// count.
std::wstring Padded(const std::wstring& aText, size_t aWidth) {
  return aText + std::wstring(aWidth - aText.size(), L' ');
}

// Looks the logger up under the same IID as LogStep does, so a writer added here receives what
// LogStep sends.
TInterfaceRef<IBaseLogger> TheLogger() {
  return InterfaceCast<IBaseLogger>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogger::IID));
}

// The returned reference owns the writer, and the file closes when the last reference goes.
// "uninstall" is the unit name that the tests expect in the first column after the thread id.
TInterfaceRef<ILogWriter> OpenWriter(const std::wstring& aPath) {
  return TInterfaceRef<ILogWriter>(new TBaseLogFileWriter(aPath, L"uninstall"));
}

}  // namespace

TEST(LogFile, ANewFileGetsTheMarkThenOneUtf8LinePerMessage) {
  TTempFolder folder;
  const std::wstring path = folder / L"run.log";
  {
    TInterfaceRef<ILogWriter> writer = OpenWriter(path);
    // The part before the separator moves to the 50-character method column, and the separator
    // itself is not written.
    writer->WriteMessage(std::wstring(L"Службы") + kLogStepSeparator + L"Pavlar82: работает", llInfo);
    writer->WriteMessage(L"System Error.  Code: 1052.\r\nThe control is not valid.\nthird\rfourth", llError);
  }
  const std::string bytes = ReadTextFile(path);
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  const std::vector<std::wstring> lines = LinesOf(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(AfterThread(lines[0]),
            Padded(L"uninstall", 20) + Padded(L"Info", 20) + Padded(L"Службы", 50) + L"  Pavlar82: работает");
  // Without a separator the method column is 50 blanks. CR LF, a lone LF and a lone CR each turn
  // into one space, so the three breaks in the message leave three spaces and a single line.
  EXPECT_EQ(AfterThread(lines[1]), Padded(L"uninstall", 20) + Padded(L"Error", 20) + std::wstring(50, L' ') +
                                       L"  System Error.  Code: 1052. The control is not valid. third fourth");
  EXPECT_EQ(lines[0][2], L' ');  // "DD HH:MM:SS.ZZZ" leads
}

TEST(LogFile, AnExistingLogIsAppendedToAndTwoWritersShareIt) {
  TTempFolder folder;
  const std::wstring path = folder / L"run.log";
  // The file is not empty, so neither writer adds a byte-order mark of its own.
  WriteTextFile(path, "\xEF\xBB\xBF" "earlier run\r\n");
  {
    TInterfaceRef<ILogWriter> first = OpenWriter(path);
    TInterfaceRef<ILogWriter> second = OpenWriter(path);  // a second run while the first writes
    first->WriteMessage(L"one", llInfo);
    second->WriteMessage(L"two", llInfo);
    first->WriteMessage(L"three", llInfo);
  }
  const std::vector<std::wstring> lines = LinesOf(ReadTextFile(path));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], L"earlier run");
  const wchar_t* expected[] = {L"one", L"two", L"three"};
  // Compares only the end of each line, because the time and thread columns differ from run to
  // run.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i + 1].substr(lines[i + 1].size() - wcslen(expected[i])), expected[i]);
}

TEST(LogFile, APlaceThatCannotBeAFileRaisesTheSystemsError) {
  TTempFolder folder;
  struct TCase {
    std::wstring Path;
    DWORD Error;
  };
  // The two cases reach the same code by different ways: for the absent folder the walk turns
  // "file not found" into "path not found", while the empty name is refused before any walk
  // starts.
  const TCase cases[] = {
      {folder / L"missing\\run.log", ERROR_PATH_NOT_FOUND},  // its folder is not made
      {L"", ERROR_PATH_NOT_FOUND},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Path));
    try {
      OpenWriter(c.Path);
      ADD_FAILURE() << "opened";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), c.Error);
    }
  }
  EXPECT_FALSE(DirectoryExists(folder / L"missing"));
}

namespace {

// Stands for an account the log must not trust, both as the faked owner of a file and as a grantee
// in a folder's access list. The foreign-owner case expects this very text in the message.
const wchar_t kOrdinaryUser[] = L"S-1-5-21-1004336348-1177238915-682003330-1001";

// Answers for any file, whatever its handle. If the conversion fails the result is empty, which
// the writer reports as owner "?", so the foreign-owner case would then fail on its message.
std::vector<BYTE> OrdinaryUserOwns(HANDLE) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(kOrdinaryUser, &sid)) return {};
  TOwnedLocalMemory owner(sid);
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  // The SID is copied out because owner frees the system's memory on return.
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// Restores the log owner's source when the test ends, however it ends.
struct TOwnerSeam {
  // Null selects OwnerOf, so a case that names no source is judged by the file's real owner.
  explicit TOwnerSeam(TLogOwnerSource aSource) { SetLogOwnerSource(aSource); }
  // Goes back to OwnerOf, not to the source that was replaced, so these objects must not be
  // nested.
  ~TOwnerSeam() { SetLogOwnerSource(nullptr); }
};

}  // namespace

// A run with administrator rights logs where ordinary users may have put
// things first; what stands at the log's name, or on its path, decides.
TEST(LogFile, OnlyAPlainFileOfTheSystemTheAdministratorsOrTheUserTakesTheLog) {
  TTempFolder folder;
  const std::string victim = "someone else's file\r\n";
  WriteTextFile(folder / L"victim.txt", victim);
  CreateDirectoryW((folder / L"a folder.log").c_str(), nullptr);
  ASSERT_TRUE(PlantFileLink(folder / L"link.log", folder / L"victim.txt"));
  // From here victim.txt has two names and a link count of 2, which makes the writer refuse it
  // under either name.
  ASSERT_TRUE(CreateHardLinkW((folder / L"second name.log").c_str(), (folder / L"victim.txt").c_str(), nullptr));
  CreateDirectoryW((folder / L"elsewhere").c_str(), nullptr);
  TFolderLink folderLink(folder / L"linked folder", folder / L"elsewhere");
  ASSERT_TRUE(folderLink.Planted());
  WriteTextFile(folder / L"foreign.log", victim);

  struct TCase {
    std::wstring Path;
    std::wstring Reason;
    TLogOwnerSource Owner = nullptr;
  };
  // Each row stops at a different point. The folder's own path leaves an empty file name; the
  // linked folder ends the walk, and the message carries the path up to that folder without a
  // trailing "\"; NUL and the pipe have no drive or share as their root and are refused before
  // anything is opened. The link, the second name and the foreign owner are found only once the
  // file is open, but before a byte is written.
  const TCase cases[] = {
      {folder / L"a folder.log", s_err_LogFileIsFolder.str()},
      {folder.Path(), s_err_LogFileIsFolder.str()},  // a folder's own path, ending in "\"
      {folder / L"link.log", s_err_LogFileIsLink.str()},
      {folder / L"second name.log", s_err_LogFileHasOtherNames.str()},
      {folder / L"linked folder\\run.log",
       Format(s_err_LogFolderIsLink.c_str(), {folder / L"linked folder"})},
      {folder / L"foreign.log",
       Format(s_err_LogFileForeignOwner.c_str(), {kOrdinaryUser}),
       OrdinaryUserOwns},
      {L"NUL", s_err_LogFileNotOnDisk.str()},
      {L"\\\\.\\pipe\\run.log", s_err_LogFileNotOnDisk.str()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Path));
    // Lives for one pass of the loop, so the faked owner does not reach the next case.
    TOwnerSeam owner(c.Owner);
    try {
      OpenWriter(c.Path);
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Reason);
    }
  }
  EXPECT_EQ(ReadTextFile(folder / L"victim.txt"), victim) << "nothing was written through a link or a second name";
  EXPECT_EQ(ReadTextFile(folder / L"foreign.log"), victim);
  // An empty folder shows that no run.log was created through the link.
  EXPECT_EQ(ListTree(folder / L"elsewhere"), std::vector<std::wstring>{});
  EXPECT_TRUE(RemoveFileLink(folder / L"link.log"));
  // Brings the link count of victim.txt back to 1; without this the loop below would be refused
  // for its other name.
  DeleteFileW((folder / L"second name.log").c_str());

  // The same files, each by a plain path of its own, do take it.
  for (const std::wstring& path : {folder / L"victim.txt", folder / L"elsewhere\\run.log"}) {
    SCOPED_TRACE(ToNarrow(path));
    // The writer is a temporary that is gone at the end of this statement, so the file is closed
    // before it is read.
    OpenWriter(path)->WriteMessage(L"taken", llInfo);
    EXPECT_NE(ReadTextFile(path).find("taken"), std::string::npos);
  }
}

// A folder that another account made, or that grants it inheritable rights,
// passes them on to every file made in it; the log keeps only its own list.
// Wine keeps lists loosely (TestSupport.h): the list the opener asks for is
// checked as it is, and what Wine stored of it for the entries it keeps.
TEST(LogFile, ANewLogLetsInOnlyTheSystemTheAdministratorsAndTheUserWhateverItsFolderPassesOn) {
  const std::wstring user = ProcessUserSidText();
  bool isProtected = false;
  const TOwnedLocalMemory asked = SystemAdministratorsAndUserOnly();
  const std::vector<TAccessEntry> entries = AccessEntriesOf(asked.Get(), isProtected);
  EXPECT_TRUE(isProtected) << "nothing inherited from the folder";
  // The order counts: entry i is compared with account i. The first two are the well-known SIDs of
  // the system and the administrators group.
  const wchar_t* const accounts[] = {L"S-1-5-18", L"S-1-5-32-544", user.c_str()};
  ASSERT_EQ(entries.size(), std::size(accounts));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].Type, ACCESS_ALLOWED_ACE_TYPE);
    // Zero flags mean that the entry is neither inherited nor passed on.
    EXPECT_EQ(entries[i].Flags, 0);
    EXPECT_EQ(entries[i].Mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
    EXPECT_EQ(entries[i].Account, accounts[i]);
  }

  TTempFolder folder;
  TOwnedLocalMemory open;
  // Two allow entries with full access (FA), inherited by files and folders (OICI): one for the
  // ordinary user, one for everyone (WD).
  const std::wstring grant = std::wstring(L"D:(A;OICI;FA;;;") + kOrdinaryUser + L")(A;OICI;FA;;;WD)";
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      grant.c_str(), SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(open.Put()), nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL list = nullptr;
  // list points into the descriptor held by open, so it is valid only while open lives and is not
  // freed by itself.
  ASSERT_TRUE(GetSecurityDescriptorDacl(open.Get(), &present, &list, &defaulted));
  ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.Path().c_str()), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, list, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  auto isTrusted = [&](const TAccessEntry& aEntry) {
    return std::find(std::begin(accounts), std::end(accounts), aEntry.Account) != std::end(accounts);
  };
  // The control: a file made without a list of its own must pick up a foreign entry, or the check
  // on run.log would prove nothing. An empty list fails here too, since all_of is true for it.
  WriteTextFile(folder / L"plain.txt", "made as the folder says\r\n");
  const std::vector<TAccessEntry> passedOn = AccessEntriesOf(folder / L"plain.txt", isProtected);
  ASSERT_FALSE(std::all_of(passedOn.begin(), passedOn.end(), isTrusted))
      << "a file made there without a list of its own lets another account in";

  OpenWriter(folder / L"run.log")->WriteMessage(L"kept", llInfo);
  const std::vector<TAccessEntry> stored = AccessEntriesOf(folder / L"run.log", isProtected);
  for (const TAccessEntry& entry : stored) EXPECT_TRUE(isTrusted(entry)) << ToNarrow(entry.Account);
  // The loop above would pass on an empty list, so the user's own entry is required as well.
  const auto own = std::find_if(stored.begin(), stored.end(), [&](const TAccessEntry& e) { return e.Account == user; });
  ASSERT_NE(own, stored.end());
  EXPECT_EQ(own->Mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
}

TEST(LogFile, KeepsToItsLevelAndTakesStepsFromTheLogger) {
  TTempFolder folder;
  const std::wstring path = folder / L"run.log";
  // Drops any logger left by an earlier test, together with its writers.
  TBaseLogger::FreeSingleton();
  {
    TInterfaceRef<ILogWriter> writer = OpenWriter(path);
    writer->SetLevel(llWarning);
    TheLogger()->AddWriter(writer);
    // Info is below Warning, so the writer drops this message; only the next one makes a line.
    LogStep(llInfo, L"Files", L"below the writer's level");
    LogStep(llWarning, L"Files", L"Pavlar.exe stays");
    TBaseLogger::FreeSingleton();  // the logger lets go of the writer, which closes the file
  }
  // The registry hands out a fresh logger here, and the line count below shows that it no longer
  // reaches the file.
  LogStep(llError, L"Files", L"a new logger has no writer");
  TBaseLogger::FreeSingleton();
  const std::vector<std::wstring> lines = LinesOf(ReadTextFile(path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(AfterThread(lines[0]),
            Padded(L"uninstall", 20) + Padded(L"Warning", 20) + Padded(L"Files", 50) + L"  Pavlar.exe stays");
}
