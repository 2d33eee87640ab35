// What stays after the folder-tree deletion is scheduled for the restart, when
// the system account deletes it by path: never where a link stands on the way.
#include "steps/Leftovers.h"

#include <gtest/gtest.h>

#include "FolderEntries.h"
#include "Handles.h"
#include "LongPaths.h"
#include "OpenInFolder.h"
#include "common/PrivateFolder.h"
#include "SysUtils.h"
#include "TestSupport.h"

TEST(Leftovers, NothingIsScheduledForTheRestartThroughALink) {
  TTempFolder outside, temp;
  WriteTextFile(outside / L"sub\\o.txt", "outside");
  TFolderLink link(temp / L"link", outside.Path());
  ASSERT_TRUE(link.Planted());
  auto reachesOutside = [&](const std::wstring& aPath) {
    return PathIsInFolder(aPath, outside.Path()) || PathIsInFolder(aPath, temp.Path());
  };

  // The folder below the link, and a file there: both refused with the reason.
  for (const wchar_t* below : {L"link\\sub", L"link\\sub\\o.txt"}) {
    SCOPED_TRACE(ToNarrow(below));
    try {
      ScheduleTreeForRestart(ExtendedLengthPath(temp / below));
      ADD_FAILURE() << "scheduled through the link";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(EOSError(ERROR_CANT_ACCESS_FILE).Message()), std::wstring::npos)
          << ToNarrow(e.Message());
    }
  }

  bool scheduled = false;
  for (const std::wstring& path : PendingDeletions()) scheduled = scheduled || reachesOutside(path);
  ForgetPendingDeletions(reachesOutside);
  EXPECT_FALSE(scheduled);
  EXPECT_EQ(ReadTextFile(outside / L"sub\\o.txt"), "outside");
}

// The move into the private folder acts on the entry that was listed, through
// its handle and the private folder's: a folder on the path swapped for a
// link between the listing and the move changes nothing of what is moved.
// Where the system moves what the link leads to instead (Wine), that stays
// where it arrived and is never scheduled, nor sent back by a path.
TEST(Leftovers, TheMoveIntoThePrivateFolderTakesTheListedEntryWhateverThePathLeadsToNow) {
  TTempFolder temp, outside;
  const std::wstring product = temp / L"Product";
  WriteTextFile(product + L"\\Data\\held.db", "the product's");
  WriteTextFile(outside / L"Data\\held.db", "outside");
  TOwnedKernelHandle data(CreateFileW((product + L"\\Data").c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(data);
  DWORD error = ERROR_SUCCESS;
  TOwnedKernelHandle held = OpenInFolder(data.Get(), L"held.db", DELETE | FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, odOpen, false, error);
  ASSERT_TRUE(held) << error;

  // The swap: the listed folder goes aside, a link to the outside takes its name.
  ASSERT_TRUE(MoveFileW((product + L"\\Data").c_str(), (product + L"\\Data-aside").c_str()));
  TFolderLink link(product + L"\\Data", outside / L"Data");
  ASSERT_TRUE(link.Planted());

  TPrivateFolder privateFolder(ExtendedLengthPath(product));
  DWORD moveError = ERROR_SUCCESS;
  const std::wstring moved = privateFolder.MoveIn(held.Get(), ExtendedLengthPath(product + L"\\Data\\held.db"), moveError);
  held.Reset();
  if (RunningUnderWine()) {
    // Wine renames by the name the handle was opened by, which leads through
    // the link now: what arrived is not what was opened. It stays in the
    // private folder, unscheduled; nothing is renamed back by a path.
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moveError, kEntryChangedError);
    EXPECT_EQ(ListTree(product + L"\\Data-aside"), std::vector<std::wstring>{L"held.db"});
    ASSERT_FALSE(privateFolder.Path().empty());
    const std::wstring arrived = OrdinaryPath(privateFolder.Path()) + L"\\1-held.db";
    EXPECT_EQ(ReadTextFile(arrived), "outside");
    for (const std::wstring& pending : PendingDeletions())
      EXPECT_FALSE(PathIsInFolder(pending, OrdinaryPath(privateFolder.Path()))) << ToNarrow(pending);
  } else {
    ASSERT_FALSE(moved.empty()) << moveError;
    EXPECT_EQ(ExtractFileName(moved), L"1-held.db");
    EXPECT_EQ(ReadTextFile(OrdinaryPath(moved)), "the product's");
    EXPECT_EQ(ListTree(product + L"\\Data-aside"), std::vector<std::wstring>{}) << "the listed file was moved";
    EXPECT_EQ(ReadTextFile(outside / L"Data\\held.db"), "outside") << "what the link leads to stays";
  }
  EXPECT_TRUE(link.Remove());
  if (!privateFolder.Path().empty()) RemoveTree(OrdinaryPath(privateFolder.Path()));
}

// What others deleted after the run listed it is gone, as the tree walk
// takes it: nothing is scheduled at its name, which anyone may take anew
// before the restart, and nothing is raised.
TEST(Leftovers, AnEntryGoneSinceItWasListedIsNotScheduled) {
  TTempFolder temp;
  for (const wchar_t* gone : {L"gone.txt", L"gone-folder", L"gone-folder\\below.txt"}) {
    SCOPED_TRACE(ToNarrow(gone));
    const std::wstring path = ExtendedLengthPath(temp / gone);
    EXPECT_NO_THROW(ScheduleTreeForRestart(path));
    for (const std::wstring& pending : PendingDeletions())
      EXPECT_FALSE(PathIsInFolder(pending, temp.Path())) << ToNarrow(pending);
    ForgetPendingDeletions([&](const std::wstring& aPath) { return PathIsInFolder(aPath, temp.Path()); });
  }
}
