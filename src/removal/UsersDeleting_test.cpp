// The removal while the users of a data folder open to them delete their own
// files there: the real uninstall.exe against the demo product, and a user's
// deleting loop in this test program racing the run's walk of the folder.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Handles.h"
#include "common/ProductFixture_test.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"

namespace {

// The data folder holds this many loose files, every other one a user's, and
// the users' own folders of a few files each: enough for the run's walk of
// the folder and the users' deleting to overlap for a good while.
constexpr int kLooseFiles = 3000;
constexpr int kUserFolders = 40;
constexpr int kFilesInAUserFolder = 10;

class UsersDeleting : public testing::Test {
protected:
  void SetUp() override { CleanProduct(); }
  void TearDown() override { CleanProduct(); }
};

// An entry of the data folder that a user owns and deletes: a file, or a
// folder of theirs, which they empty and then remove.
struct TUserEntry {
  std::wstring Path;
  std::vector<std::wstring> Files;  // a folder's files; empty for a file
};

// What the user's loop saw.
struct TUserTally {
  bool Began = false;   // the run's walk had reached the folder
  int Deleted = 0;      // entries the user deleted first
  int TakenByRun = 0;   // entries the run had deleted already
  int Failed = 0;       // deletions refused otherwise (one the run was deleting at that moment)
};

// A user of the data folder deleting their own entries on a thread of its
// own, in the order the folder lists them, as "del *-user*" would, once the
// run's walk has deleted aSignal, a file of the folder that is not the
// user's: the walk has listed the folder by then, and the user's deletions
// land between its listing and its opens. Those the walk reached before the
// signal are the run's already. It ends when its entries are done or when
// stopped.
class TUserDeleting {
public:
  TUserDeleting(std::vector<TUserEntry> aEntries, std::wstring aSignal)
      : FEntries(std::move(aEntries)), FSignal(std::move(aSignal)), FThread([this] { Run(); }) {}
  ~TUserDeleting() { Stop(); }
  TUserDeleting(const TUserDeleting&) = delete;
  TUserDeleting& operator=(const TUserDeleting&) = delete;

  // Stops the loop (where the run has ended without reaching the folder) and
  // tells what it did.
  TUserTally Stop() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    return FTally;
  }

private:
  void Run() {
    while (GetFileAttributesW(FSignal.c_str()) != INVALID_FILE_ATTRIBUTES) {
      if (FStop) return;
      Sleep(1);
    }
    FTally.Began = true;
    for (auto entry = FEntries.begin(); entry != FEntries.end() && !FStop; ++entry) {
      bool deleted = true;
      DWORD error = ERROR_SUCCESS;
      for (const std::wstring& file : entry->Files)
        if (!DeleteFileW(file.c_str())) {
          deleted = false;
          error = GetLastError();
        }
      if (!(entry->Files.empty() ? DeleteFileW(entry->Path.c_str()) : RemoveDirectoryW(entry->Path.c_str()))) {
        deleted = false;
        error = GetLastError();
      }
      if (deleted)
        ++FTally.Deleted;
      else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        ++FTally.TakenByRun;
      else
        ++FTally.Failed;
    }
  }

  const std::vector<TUserEntry> FEntries;
  const std::wstring FSignal;
  std::atomic<bool> FStop = false;
  TUserTally FTally;
  std::thread FThread;
};

// Every entry directly in aFolder, in the order the system lists them (the
// order the run's walk meets them in).
std::vector<std::wstring> ListedNames(const std::wstring& aFolder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((aFolder + L"\\*").c_str(), &data));
  if (!find) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find.Get(), &data));
  return names;
}

bool IsUsers(const std::wstring& aName) { return aName.find(L"-user") != std::wstring::npos; }

// "item-0042": the number padded, so that names sort as their numbers do.
std::wstring ItemName(int aNumber) {
  std::wstring digits = std::to_wstring(aNumber);
  return L"item-" + std::wstring(digits.size() < 4 ? 4 - digits.size() : 0, L'0') + digits;
}

}  // namespace

// A data folder that an administrator opened to its users, full of their
// files and folders, and a user deleting theirs while the run deletes the
// tree: whatever the user took after the run's walk listed it is gone, not a
// failure. The run ends with 0 and nothing of the product stays, round after
// round (a race is not shown by one). Each round prints what the user and the
// run each took of the user's entries.
TEST_F(UsersDeleting, WhileUsersDeleteTheirOwnFilesTheRunEndsWith0AndNothingStays) {
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    CleanProduct();
    InstallProduct();
    const std::wstring data = ProductFolder() + L"Data";
    ASSERT_TRUE(OpenFolderToEveryone(data));
    // Numbered so that the user's entries and the others alternate in a
    // listing sorted by name as well as in any other.
    for (int i = 0; i < kLooseFiles; ++i)
      WriteTextFile(data + L"\\" + ItemName(i) + (i % 2 ? L"-user.txt" : L"-shared.txt"), "a few bytes");
    for (int folder = 0; folder < kUserFolders; ++folder)
      for (int i = 0; i < kFilesInAUserFolder; ++i)
        WriteTextFile(data + L"\\" + ItemName(folder * kLooseFiles / kUserFolders) + L"-user-folder\\" +
                          std::to_wstring(i) + L".txt",
                      "x");
    std::vector<TUserEntry> entries;
    // The signal: a file of the product's early in the folder's listing,
    // with some of the user's entries before it.
    std::wstring signal;
    for (const std::wstring& name : ListedNames(data)) {
      const std::wstring path = data + L"\\" + name;
      if (!IsUsers(name)) {
        if (signal.empty() && entries.size() >= 10 && !DirectoryExists(path)) signal = path;
        continue;
      }
      TUserEntry entry{path, {}};
      if (DirectoryExists(path))
        for (const std::wstring& file : ListedNames(path)) entry.Files.push_back(path + L"\\" + file);
      entries.push_back(std::move(entry));
    }
    ASSERT_EQ(entries.size(), static_cast<size_t>(kLooseFiles / 2 + kUserFolders));
    ASSERT_FALSE(signal.empty());
    TTempFolder logs;
    const std::wstring log = logs / L"removal.log";

    TUserDeleting user(std::move(entries), signal);
    TProgramRun run(L"\"" + TestBinFolder() + L"uninstall.exe\" /quiet /log \"" + log + L"\"");
    const DWORD exitCode = run.WaitForExit(300000);
    const TUserTally tally = user.Stop();

    EXPECT_EQ(exitCode, 0u) << ReadTextFile(log);
    ExpectProductGone();
    EXPECT_TRUE(ProductDeletionsPending().empty());
    EXPECT_TRUE(tally.Began) << "the run never reached the data folder";
    EXPECT_GT(tally.Deleted, 0) << "the user deleted nothing while the run went on";
    std::printf("round %d: of the user's entries, the user deleted %d, the run %d first, %d refused the user\n", round,
                tally.Deleted, tally.TakenByRun, tally.Failed);
  }
}
