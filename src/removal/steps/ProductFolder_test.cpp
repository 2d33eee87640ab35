// What the splash window shows of the product folder's delete.
#include "steps/ProductFolder.h"

#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

TFolderTreeOutcome Tried(int aFiles, int aFolders, int aLeft = 0, int aFilesGone = 0, int aFoldersGone = 0) {
  TFolderTreeOutcome outcome;
  outcome.FilesDeleted = aFiles;
  outcome.FoldersRemoved = aFolders;
  outcome.FilesGone = aFilesGone;
  outcome.FoldersGone = aFoldersGone;
  for (int i = 0; i < aLeft; ++i) outcome.Left.push_back({L"left", ERROR_SHARING_VIOLATION});
  return outcome;
}

}  // namespace

// Counted first: 4 files and 1 folder below the product folder, 6 entries
// with the folder itself. The bar covers files and folders, moves one way,
// and is full only when the delete has ended, however many entries the tree
// gained after it was counted.
TEST(FolderDeleteFigures, TheBarIsFullOnlyWhenTheDeleteHasEnded) {
  const struct {
    const char* Name;
    TFolderTreeOutcome Outcome;
    bool Ended;
    int Done;
  } cases[] = {
      {"nothing tried yet", Tried(0, 0), false, 0},
      {"half the files", Tried(2, 0), false, 2},
      {"a file left counts as tried", Tried(3, 0, 1), false, 4},
      {"so do entries others deleted first", Tried(1, 0, 0, 2, 1), false, 4},
      {"all but the folder itself", Tried(4, 1), false, 5},
      {"all counted entries tried, the tree having gained one", Tried(5, 1), false, 5},
      {"more tried than counted", Tried(9, 3), false, 5},
      {"ended", Tried(4, 2), true, 6},
      {"ended after gaining entries", Tried(9, 3), true, 6},
  };
  for (const auto& c : cases) {
    const TStepProgress figures = FolderDeleteFigures(4, 1, c.Outcome, c.Ended);
    EXPECT_EQ(figures.Total, 6) << c.Name;
    EXPECT_EQ(figures.Done, c.Done) << c.Name;
    if (!c.Ended) {
      EXPECT_LT(figures.Done, figures.Total) << c.Name;
    }
  }
}
