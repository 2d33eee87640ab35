// The removal across a restart of the machine, in pairs of phases of one test
// program: restart-test.sh runs each "BeforeRestart" case, restarts the
// prefix (which carries out the deletions scheduled for the restart, as
// Windows does at boot) and runs the "AfterRestart" case of the same name. A
// note in the bin folder carries what the first phase saw over to the second.
#include <gtest/gtest.h>

#include "Handles.h"
#include "common/ProductFixture_test.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

std::wstring NoteFile() { return TestBinFolder() + L"restart-phases-note.txt"; }

std::wstring Uninstaller() { return L"\"" + ProductFolder() + L"uninstall.exe\""; }

// A program that holds the file, relative to the product folder, without
// delete sharing until the restart ends it; it outlives this test program on
// purpose. Returned so that a case may end it sooner.
TStartedProcess StartHolder(const std::wstring& aRelative) {
  TStartedProcess holder = StartProgram(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" hold \"" + aRelative + L"\"",
                                        nullptr, CREATE_NO_WINDOW);
  const std::wstring path = ProductFolder() + aRelative;
  EXPECT_TRUE(WaitUntil([&] {
    TOwnedKernelHandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    return !file && GetLastError() == ERROR_SHARING_VIOLATION;
  })) << ToNarrow(path) << " is not held";
  return holder;
}

// The files a new installation writes right after the removal: beside what
// the removal left, in a folder of its own, and the new uninstaller.
const wchar_t* const kReinstalled[] = {L"uninstall.exe", L"Pavlar.exe", L"Data\\new.db", L"Fresh\\settings.ini"};

void Reinstall() {
  for (const wchar_t* file : kReinstalled) WriteTextFile(ProductFolder() + file, "the new installation's");
}

void ExpectReinstalled() {
  for (const wchar_t* file : kReinstalled)
    EXPECT_EQ(ReadTextFile(ProductFolder() + file), "the new installation's") << ToNarrow(file);
  EXPECT_TRUE(ProductDeletionsPending().empty()) << "nothing of the new installation is scheduled";
}

// The private folder of the run, noted for the second phase.
void NotePrivateFolder() {
  const std::vector<std::wstring> folders = PrivateFolders();
  ASSERT_EQ(folders.size(), 1u);
  ASSERT_FALSE(PrivateFolderDeletionsPending().empty());
  WriteTextFile(NoteFile(), ToNarrow(folders[0]));
}

// After the restart: the noted private folder is gone with everything in it.
void ExpectPrivateFolderGone() {
  const std::wstring folder = ToWide(ReadTextFile(NoteFile()));
  DeleteFileW(NoteFile().c_str());
  ASSERT_FALSE(folder.empty()) << "the first phase left no note";
  EXPECT_FALSE(DirectoryExists(folder));
  EXPECT_TRUE(PrivateFolders().empty());
  EXPECT_TRUE(PrivateFolderDeletionsPending().empty());
}

}  // namespace

// A product file held without delete sharing: scheduled by its path, the
// folders after it; the uninstaller's parts wait in the private folder.
TEST(BeforeRestart, AHeldFile) {
  CleanProduct();
  InstallProduct();
  const std::wstring held = ProductFolder() + L"Data\\licenses.db";
  StartHolder(L"Data\\licenses.db");
  EXPECT_EQ(RunAndWait(Uninstaller()), 3010u);
  EXPECT_EQ(ListTree(ProductFolder()), (std::vector<std::wstring>{L"Data\\", L"Data\\licenses.db"}));
  EXPECT_EQ(ProductDeletionsPending(),
            (std::vector<std::wstring>{held, ProductFolder() + L"Data", ExcludeTrailingPathDelimiter(ProductFolder())}));
  NotePrivateFolder();
}

TEST(AfterRestart, AHeldFile) {
  ExpectProductGone();
  EXPECT_TRUE(ProductDeletionsPending().empty());
  ExpectPrivateFolderGone();
}

// An upgrade by removal and installation: a scanner holds the old
// uninstall.exe (with the sharing scanners use) from before its end until a
// moment after it, and the new installation writes its files at once.
TEST(BeforeRestart, AReinstallRightAfterTheEnd) {
  CleanProduct();
  InstallProduct();
  TOwnedKernelHandle scanner(CreateFileW((ProductFolder() + L"uninstall.exe").c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         0, nullptr));
  ASSERT_TRUE(scanner);
  EXPECT_EQ(RunAndWait(Uninstaller() + L" /quiet"), 0u);
  EXPECT_FALSE(DirectoryExists(ProductFolder()));
  Reinstall();
  Sleep(500);
  scanner.Reset();
  // Long enough for anything that acted after the run to have acted: the
  // earlier helper deleted a new installation within eight seconds.
  Sleep(8000);
  ExpectReinstalled();
  NotePrivateFolder();
}

TEST(AfterRestart, AReinstallRightAfterTheEnd) {
  ExpectReinstalled();
  ExpectPrivateFolderGone();
  CleanProduct();
}

// An installation after 3010 and before the restart: whatever it writes
// beside the held file, and in folders of its own, survives the restart, and
// so does the product folder that holds it. A file written at the held file's
// own path once its holder let go is scheduled by that path, and the restart
// deletes it: hence the README's "restart before installing again".
TEST(BeforeRestart, AReinstallAfter3010) {
  CleanProduct();
  InstallProduct();
  TStartedProcess holder = StartHolder(L"Data\\licenses.db");
  EXPECT_EQ(RunAndWait(Uninstaller() + L" /quiet"), 3010u);
  Reinstall();
  TerminateProcess(holder.Process.Get(), 0);
  WaitForSingleObject(holder.Process.Get(), 10000);
  WriteTextFile(ProductFolder() + L"Data\\licenses.db", "the new installation's");
  NotePrivateFolder();
}

TEST(AfterRestart, AReinstallAfter3010) {
  for (const wchar_t* file : kReinstalled)
    EXPECT_EQ(ReadTextFile(ProductFolder() + file), "the new installation's") << ToNarrow(file);
  EXPECT_FALSE(FileExists(ProductFolder() + L"Data\\licenses.db")) << "scheduled by its path before it was written";
  EXPECT_TRUE(ProductDeletionsPending().empty());
  ExpectPrivateFolderGone();
  CleanProduct();
}

// Another program keeps the product folder as its current folder: the folder
// is emptied, scheduled, and gone after the restart.
TEST(BeforeRestart, AnotherProgramsCurrentFolder) {
  CleanProduct();
  InstallProduct();
  const std::wstring folder = ProductFolder();
  ASSERT_TRUE(StartProcess(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" idle",
                           {.CreationFlags = CREATE_NO_WINDOW, .Folder = folder.c_str()}));
  EXPECT_EQ(RunAndWait(Uninstaller() + L" /quiet"), 3010u);
  EXPECT_EQ(ProductDeletionsPending(), std::vector<std::wstring>{ExcludeTrailingPathDelimiter(folder)});
  NotePrivateFolder();
}

TEST(AfterRestart, AnotherProgramsCurrentFolder) {
  ExpectProductGone();
  ExpectPrivateFolderGone();
}

// The product folder held open with delete sharing: removed, but its name
// stays while it is held, so the run ends with 3010 and the folder is
// scheduled; once its holder lets go and the machine restarts, nothing
// remains.
TEST(BeforeRestart, AProductFolderHeldWithDeleteSharing) {
  CleanProduct();
  InstallProduct();
  const std::wstring folder = ExcludeTrailingPathDelimiter(ProductFolder());
  TOwnedKernelHandle holder(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(holder);
  ExpectHeldProductFolderScheduled(RunAndWait(Uninstaller() + L" /quiet"));
  holder.Reset();
  NotePrivateFolder();
}

TEST(AfterRestart, AProductFolderHeldWithDeleteSharing) {
  ExpectProductGone();
  EXPECT_FALSE(FolderLists(ExtractFilePath(ExcludeTrailingPathDelimiter(ProductFolder())), L"Keepcase"));
  EXPECT_TRUE(ProductDeletionsPending().empty());
  ExpectPrivateFolderGone();
}

// A file of the uninstaller's language folder held without delete sharing:
// the folder cannot move whole; the file is scheduled by its path, then the
// language folder, then the product folder.
TEST(BeforeRestart, AHeldLanguageFile) {
  CleanProduct();
  InstallProduct();
  const std::wstring held = ProductFolder() + L"uninstall\\English.txt";
  StartHolder(L"uninstall\\English.txt");
  EXPECT_EQ(RunAndWait(Uninstaller() + L" /quiet"), 3010u);
  EXPECT_EQ(ProductDeletionsPending(), (std::vector<std::wstring>{held, ProductFolder() + L"uninstall",
                                                                  ExcludeTrailingPathDelimiter(ProductFolder())}));
  NotePrivateFolder();
}

TEST(AfterRestart, AHeldLanguageFile) {
  ExpectProductGone();
  EXPECT_TRUE(ProductDeletionsPending().empty());
  ExpectPrivateFolderGone();
}

namespace {

// Where a link planted in the product folder leads: a folder of its own
// beside the product folder, with a file of the held file's name.
std::wstring OutsideFolder() {
  return ExtractFilePath(ExcludeTrailingPathDelimiter(ProductFolder())) + L"Keepcase-outside";
}

}  // namespace

// A folder of the product open to everyone, a file held there: the run
// schedules neither, and ends with 1603. Someone then swaps the folder for a
// link to a folder outside the product, before the restart: the restart
// deletes nothing there.
TEST(BeforeRestart, AHeldFileInAFolderOpenToEveryone) {
  CleanProduct();
  InstallProduct();
  RemoveTree(OutsideFolder());
  WriteTextFile(OutsideFolder() + L"\\licenses.db", "outside the product");
  ASSERT_TRUE(OpenFolderToEveryone(ProductFolder() + L"Data"));
  TStartedProcess holder = StartHolder(L"Data\\licenses.db");
  EXPECT_EQ(RunAndWait(Uninstaller() + L" /quiet"), 1603u) << "a product file remains, unscheduled";
  EXPECT_TRUE(FileExists(ProductFolder() + L"Data\\licenses.db"));
  EXPECT_EQ(ProductDeletionsPending(), std::vector<std::wstring>{}) << "nothing that holds it is scheduled either";
  // The swap, once the holder lets go: the folder aside, a link in its place.
  TerminateProcess(holder.Process.Get(), 0);
  WaitForSingleObject(holder.Process.Get(), 10000);
  ASSERT_TRUE(MoveFileW((ProductFolder() + L"Data").c_str(), (ProductFolder() + L"Data-aside").c_str()));
  ASSERT_TRUE(PlantFolderLink(ProductFolder() + L"Data", OutsideFolder()));
}

TEST(AfterRestart, AHeldFileInAFolderOpenToEveryone) {
  EXPECT_EQ(ReadTextFile(OutsideFolder() + L"\\licenses.db"), "outside the product");
  EXPECT_TRUE(FileExists(ProductFolder() + L"Data-aside\\licenses.db")) << "it was never scheduled";
  EXPECT_TRUE(RemoveFolderLink(ProductFolder() + L"Data"));
  RemoveTree(OutsideFolder());
  CleanProduct();
}

