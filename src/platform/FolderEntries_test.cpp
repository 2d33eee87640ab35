#include "FolderEntries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Handles.h"
#include "LongPaths.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

TOwnedKernelHandle OpenFolder(const std::wstring& aPath) {
  return TOwnedKernelHandle(CreateFileW(aPath.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::set<std::wstring> Listed(const std::wstring& aFolder, const std::wstring& aMask) {
  TOwnedKernelHandle folder = OpenFolder(aFolder);
  EXPECT_TRUE(folder) << ToNarrow(aFolder) << ": " << GetLastError();
  std::set<std::wstring> names;
  TFolderListing listing(folder.Get(), aMask);
  TListedEntry entry;
  while (listing.Next(entry)) names.emplace(entry.Name);
  return names;
}

std::string Describe(const std::set<std::wstring>& aNames) {
  std::string text;
  for (const std::wstring& name : aNames) text += " " + ToNarrow(name);
  return text.empty() ? " (nothing)" : text;
}

// The listed entry of aName in aFolder, as the real listing gives it.
TListedEntry ListedEntry(HANDLE aFolder, const std::wstring& aName, std::wstring& aKeptName) {
  TFolderListing listing(aFolder, aName);
  TListedEntry entry;
  EXPECT_TRUE(listing.Next(entry)) << ToNarrow(aName);
  aKeptName = entry.Name;
  entry.Name = aKeptName;
  return entry;
}

}  // namespace

// The masks the system's own file search takes, each as it reads them there;
// the empty mask finds nothing rather than everything.
TEST(FolderEntries, AMaskMatchesAsTheSystemsFileSearchMatchesIt) {
  TTempFolder temp;
  const std::set<std::wstring> all = {L"a", L"ab", L"abc", L"abc.txt", L"ab.txt", L"a.b.txt", L"x.txt.bak", L"abc.de",
                                      L"sub"};
  for (const std::wstring& name : all)
    if (name == L"sub")
      ASSERT_TRUE(CreateDirectoryW((temp / name).c_str(), nullptr));
    else
      WriteTextFile(temp / name, "x");
  struct TCase {
    std::wstring Mask;
    std::set<std::wstring> Found;
  };
  const TCase cases[] = {
      {L"", {}},
      {L"*", all},
      {L"*.*", all},
      {L"*.", {L"a", L"ab", L"abc", L"sub"}},  // the names without a dot
      {L"abc.", {L"abc"}},                     // a trailing dot is not part of the name
      {L"abc...", {L"abc"}},
      {L"?", {L"a"}},                          // one character, or none at the end
      {L"a?", {L"a", L"ab"}},
      {L"ab?.txt", {L"ab.txt", L"abc.txt"}},   // or none before a dot
      {L"*.txt", {L"abc.txt", L"ab.txt", L"a.b.txt"}},
      {L"abc.*", {L"abc", L"abc.txt", L"abc.de"}},  // ".*" also takes no extension at all
      {L"A*.TXT", {L"abc.txt", L"ab.txt", L"a.b.txt"}},
      {L"*b*", {L"ab", L"abc", L"abc.txt", L"ab.txt", L"a.b.txt", L"x.txt.bak", L"abc.de", L"sub"}},
      {L"nothing*", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("mask \"" + ToNarrow(c.Mask) + "\"");
    EXPECT_EQ(Describe(Listed(temp.Path(), c.Mask)), Describe(c.Found));
    for (const std::wstring& name : all) EXPECT_EQ(MatchesMask(name, c.Mask), c.Found.count(name) == 1) << ToNarrow(name);
  }
}

// Test double of the listing: the entries below are made by hand, as the
// listing of other volumes would give them (Wine's file systems always list
// a 64-bit id, and never a link that the open would not show as one). The
// entry is opened from the real folder, by its name.
TEST(FolderEntries, AnEntryOpensOnlyAsTheEntryTheListingShowed) {
  TTempFolder temp;
  WriteTextFile(temp / L"file.txt", "x");
  ASSERT_TRUE(CreateDirectoryW((temp / L"folder").c_str(), nullptr));
  TOwnedKernelHandle folder = OpenFolder(temp.Path());
  ASSERT_TRUE(folder);
  std::wstring fileName, folderName;
  const TListedEntry file = ListedEntry(folder.Get(), L"file.txt", fileName);
  const TListedEntry subfolder = ListedEntry(folder.Get(), L"folder", folderName);
  ASSERT_TRUE(IsUsableFileId(file.FileId));
  struct TCase {
    const char* Name;
    TListedEntry Listed;
    DWORD Error;
  };
  const DWORD link = FILE_ATTRIBUTE_REPARSE_POINT;
  const TCase cases[] = {
      {"a file as listed", file, ERROR_SUCCESS},
      {"a folder as listed", subfolder, ERROR_SUCCESS},
      // A volume that lists no ids: the entry of that name, no link, is the one listed.
      {"a file listed with id 0", {fileName, file.Attributes, 0}, ERROR_SUCCESS},
      {"a file listed with id -1", {fileName, file.Attributes, -1}, ERROR_SUCCESS},
      {"a folder listed with id 0", {folderName, subfolder.Attributes, 0}, ERROR_SUCCESS},
      {"a folder listed with id -1", {folderName, subfolder.Attributes, -1}, ERROR_SUCCESS},
      {"another file's id", {fileName, file.Attributes, subfolder.FileId}, kEntryChangedError},
      // The listing showed a link, the open shows none: something else stands there now.
      {"a file listed as a link", {fileName, file.Attributes | link, file.FileId}, kEntryChangedError},
      {"a folder listed as a link", {folderName, subfolder.Attributes | link, subfolder.FileId}, kEntryChangedError},
      {"a folder listed as a link, no id", {folderName, subfolder.Attributes | link, 0}, kEntryChangedError},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DWORD error = 12345;
    TOwnedKernelHandle opened = OpenListedEntry(folder.Get(), c.Listed, FILE_READ_ATTRIBUTES, error);
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(static_cast<bool>(opened), c.Error == ERROR_SUCCESS);
  }
}

// A counted name holds at most 32,767 characters. A longer one whose length
// would wrap to that of a name that exists ("abc", or the path of a file) is
// refused, and never reaches that name.
TEST(FolderEntries, ANameLongerThanTheSystemTakesIsRefused) {
  TTempFolder temp;
  WriteTextFile(temp / L"abc", "x");
  TOwnedKernelHandle folder = OpenFolder(temp.Path());
  ASSERT_TRUE(folder);
  const std::wstring name = L"abc" + std::wstring(32768, L'x');
  DWORD error = 0;
  EXPECT_FALSE(OpenInFolder(folder.Get(), name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ, odOpen, false, error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));

  // The object manager's form of the path is 32,768 characters longer than
  // that of the file "abc".
  const std::wstring file = ExtendedLengthPath(temp / L"abc");
  const std::wstring objectPath = L"\\??\\" + file.substr(4);
  const std::wstring longPath = file + L"\\" + std::wstring(32768 - 1, L'y');
  ASSERT_EQ(longPath.size(), objectPath.size() + 32768);
  EXPECT_EQ(DeleteWithoutLinks(longPath, false), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(DeleteWithoutLinks(longPath, true), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(ReadTextFile(temp / L"abc"), "x");
}

// A file is deleted whatever its read-only attribute says, also when it was
// set after the listing (the listing's attributes say nothing of it) and
// when the caller knows no attributes at all. A folder is removed as the
// system's folder removal takes it: a read-only one is refused and keeps its
// attribute.
TEST(FolderEntries, AReadOnlyFileGoesAndAReadOnlyFolderStays) {
  TTempFolder temp;
  TOwnedKernelHandle folder = OpenFolder(temp.Path());
  ASSERT_TRUE(folder);
  const DWORD RO = FILE_ATTRIBUTE_READONLY;
  {
    SCOPED_TRACE("listed, then made read-only");
    WriteTextFile(temp / L"late.txt", "x");
    std::wstring name;
    const TListedEntry listed = ListedEntry(folder.Get(), L"late.txt", name);
    ASSERT_TRUE(SetFileAttributesW((temp / L"late.txt").c_str(), RO));
    DWORD error = 0;
    TOwnedKernelHandle file = OpenListedEntry(folder.Get(), listed, DELETE | FILE_WRITE_ATTRIBUTES, error);
    ASSERT_TRUE(file) << error;
    TDeleteForm form;
    EXPECT_EQ(DeleteOpenedFile(file.Get(), listed.Attributes, form), static_cast<DWORD>(ERROR_SUCCESS));
    // Wine refuses the POSIX form; the refusal is learnt once.
    if (RunningUnderWine()) {
      EXPECT_TRUE(form.ClassicOnly);
    }
    file.Reset();
    EXPECT_FALSE(FileExists(temp / L"late.txt"));
  }
  {
    SCOPED_TRACE("deleted by path");
    WriteTextFile(temp / L"ro.txt", "x");
    ASSERT_TRUE(SetFileAttributesW((temp / L"ro.txt").c_str(), RO));
    EXPECT_EQ(DeleteWithoutLinks(temp / L"ro.txt", false), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(FileExists(temp / L"ro.txt"));
  }
  {
    SCOPED_TRACE("an empty read-only folder");
    ASSERT_TRUE(CreateDirectoryW((temp / L"ro").c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW((temp / L"ro").c_str(), RO));
    const BOOL systemRemoves = RemoveDirectoryW((temp / L"ro").c_str());
    if (systemRemoves) {
      ASSERT_TRUE(CreateDirectoryW((temp / L"ro").c_str(), nullptr));
    }
    ASSERT_TRUE(SetFileAttributesW((temp / L"ro").c_str(), RO));
    EXPECT_EQ(DeleteWithoutLinks(temp / L"ro", true) == ERROR_SUCCESS, static_cast<bool>(systemRemoves));
    if (!systemRemoves) {
      EXPECT_TRUE(GetFileAttributesW((temp / L"ro").c_str()) & RO);
    }
  }
}

// Attributes belong to a file, not to one of its names. Where the system
// takes only the classic delete (Wine, older Windows), a read-only file
// must lose its mark before it can go: a hard link in the folder to a
// read-only file elsewhere is left alone rather than take the mark from the
// file outside, and a file whose delete fails even without its mark (a
// program running from it) gets the mark back. Where the POSIX form is taken,
// no mark is touched at all.
TEST(FolderEntries, AFileThatStaysKeepsItsReadOnlyMarkAndAHardLinkNeverTakesIt) {
  TTempFolder temp, elsewhere;
  const DWORD RO = FILE_ATTRIBUTE_READONLY;
  const auto deleteListed = [&](const std::wstring& aName, TDeleteForm& aForm) {
    // A folder's handle keeps the mask of its first listing: one handle a listing.
    TOwnedKernelHandle folder = OpenFolder(temp.Path());
    EXPECT_TRUE(folder);
    std::wstring name;
    const TListedEntry listed = ListedEntry(folder.Get(), aName, name);
    EXPECT_TRUE(listed.Attributes & RO) << "the listing shows the file's mark";
    DWORD error = 0;
    TOwnedKernelHandle file = OpenListedEntry(folder.Get(), listed, DELETE | FILE_WRITE_ATTRIBUTES, error);
    EXPECT_TRUE(file) << error;
    return file ? DeleteOpenedFile(file.Get(), listed.Attributes, aForm) : error;
  };
  {
    SCOPED_TRACE("a hard link to a read-only file elsewhere");
    const std::wstring outside = elsewhere / L"outside.txt";
    WriteTextFile(outside, "outside");
    ASSERT_TRUE(SetFileAttributesW(outside.c_str(), RO));
    ASSERT_TRUE(CreateHardLinkW((temp / L"link.txt").c_str(), outside.c_str(), nullptr)) << GetLastError();
    TDeleteForm form;
    const DWORD error = deleteListed(L"link.txt", form);
    EXPECT_TRUE(GetFileAttributesW(outside.c_str()) & RO) << "the file outside keeps its mark";
    EXPECT_EQ(ReadTextFile(outside), "outside");
    if (form.ClassicOnly) {
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
      EXPECT_TRUE(FileExists(temp / L"link.txt"));
    } else {
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    }
  }
  {
    SCOPED_TRACE("a read-only program that runs");
    const std::wstring program = temp / L"running.exe";
    wchar_t self[MAX_PATH + 1] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH + 1), 0u);
    ASSERT_TRUE(CopyFileW(self, program.c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesW(program.c_str(), RO));
    // Started suspended: its file is mapped, and it does nothing.
    TStartedProcess running = StartProgram(L"\"" + program + L"\"", nullptr, CREATE_SUSPENDED);
    ASSERT_TRUE(running);
    TScopeExit end([&] {
      TerminateProcess(running.Process.Get(), 0);
      WaitForSingleObject(running.Process.Get(), 10000);
    });
    TDeleteForm form;
    EXPECT_NE(deleteListed(L"running.exe", form), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(FileExists(program));
    EXPECT_TRUE(GetFileAttributesW(program.c_str()) & RO) << "a file that stays keeps its mark";
  }
}
