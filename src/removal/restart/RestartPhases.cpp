// The removal across a restart of the machine, in two phases of one test
// program: restart-test.sh runs the first suite, restarts the prefix (which
// carries out the deletions scheduled for the restart, as Windows does at
// boot) and runs the second. A note in the bin folder carries what the first
// phase saw over to the second.
#include <gtest/gtest.h>

#include "Handles.h"
#include "ProductFixture_test.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

std::wstring NoteFile() { return TestBinFolder() + L"restart-phases-note.txt"; }

// A program that holds the file until the restart ends it; it outlives this
// test program on purpose.
void StartHolder(const std::wstring& aRelative) {
  ASSERT_TRUE(StartProgram(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" hold \"" + aRelative + L"\"", nullptr,
                           CREATE_NO_WINDOW));
}

bool Held(const std::wstring& aPath) {
  TOwnedKernelHandle file(CreateFileW(aPath.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
  return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

// Folders in aTemp (one level down) that hold a copy of the program.
std::vector<std::wstring> ProgramCopiesIn(const std::wstring& aTemp) {
  std::vector<std::wstring> copies;
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((IncludeTrailingPathDelimiter(aTemp) + L"*").c_str(), &data));
  if (!find) return copies;
  do {
    std::wstring copy = IncludeTrailingPathDelimiter(aTemp) + data.cFileName + L"\\uninstall.exe";
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.cFileName[0] != L'.' && FileExists(copy))
      copies.push_back(copy);
  } while (FindNextFileW(find.Get(), &data));
  return copies;
}

std::vector<std::wstring> TemporaryFolders() {
  wchar_t user[MAX_PATH + 1] = {}, windows[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, user);
  GetWindowsDirectoryW(windows, MAX_PATH + 1);
  return {user, IncludeTrailingPathDelimiter(windows) + L"Temp"};
}

}  // namespace

TEST(BeforeRestart, AHeldFileAndTheUninstallersHelperCopyWaitForTheRestart) {
  CleanProduct();
  for (const std::wstring& temp : TemporaryFolders()) ASSERT_TRUE(ProgramCopiesIn(temp).empty()) << ToNarrow(temp);
  InstallProduct();
  const std::wstring held = ProductFolder() + L"Data\\licenses.db";
  StartHolder(L"Data\\licenses.db");
  ASSERT_TRUE(WaitUntil([&] { return Held(held); }));

  EXPECT_EQ(RunAndWait(L"\"" + ProductFolder() + L"uninstall.exe\""), 3010u);

  // The helper copy takes the program file first and its language folder after it.
  EXPECT_TRUE(WaitUntil([] {
    return !FileExists(ProductFolder() + L"uninstall.exe") && !DirectoryExists(ProductFolder() + L"uninstall");
  }));
  EXPECT_EQ(ListTree(ProductFolder()), (std::vector<std::wstring>{L"Data\\", L"Data\\licenses.db"}));
  EXPECT_EQ(ProductDeletionsPending(),
            (std::vector<std::wstring>{held, ProductFolder() + L"Data", ExcludeTrailingPathDelimiter(ProductFolder())}));
  const std::vector<std::wstring> helper = HelperCopiesPending();
  ASSERT_EQ(helper.size(), 2u);
  WriteTextFile(NoteFile(), ToNarrow(helper[0] + L"\n" + helper[1]));
}

TEST(AfterRestart, NothingOfTheProductOrOfTheUninstallerRemains) {
  const std::wstring note = ToWide(ReadTextFile(NoteFile()));
  DeleteFileW(NoteFile().c_str());
  const size_t lineEnd = note.find(L'\n');
  ASSERT_NE(lineEnd, std::wstring::npos) << "the first phase left no note";
  const std::wstring helperCopy = note.substr(0, lineEnd), helperFolder = note.substr(lineEnd + 1);

  ExpectProductGone();
  EXPECT_TRUE(ProductDeletionsPending().empty());
  EXPECT_FALSE(FileExists(helperCopy));
  EXPECT_FALSE(DirectoryExists(helperFolder));
  EXPECT_TRUE(HelperCopiesPending().empty());
  for (const std::wstring& temp : TemporaryFolders()) EXPECT_TRUE(ProgramCopiesIn(temp).empty()) << ToNarrow(temp);
}
