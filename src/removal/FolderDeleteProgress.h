// The product folder's delete as the splash window shows it: first a count of
// what the tree holds, then each file and folder tried against that count.
//
// The total is counted by listing the tree before the delete, once and only
// when a window watches: a total known before the first file goes never
// changes afterwards, so the count line's "of" stays put and the bar moves
// one way. The listing costs a share of the delete (bench_foldertree's
// "progress" part prints it); a quiet run never pays it.
#pragma once

#include <string>

#include "FolderTree.h"

class TFolderDeleteProgress {
public:
  // Counts the files and folders below aFolder when a window watches,
  // showing the count as it grows.
  explicit TFolderDeleteProgress(const std::wstring& aFolder);

  // Makes aOutcome report each entry the delete tries.
  void Follow(TFolderTreeOutcome& aOutcome);
  // The delete has ended: the last figures, at once.
  void Finish(const TFolderTreeOutcome& aOutcome);

  // For the step's log line: " (counted first for the window: N files and
  // M folders, in 0.061 s)", or nothing when no window watched.
  std::wstring CountText() const;

private:
  void Show(const TFolderTreeOutcome& aOutcome, bool aAtOnce, bool aEnded) const;

  bool FCounted = false;
  int FFiles = 0;
  int FFolders = 0;  // below the folder; the folder itself is one more
  unsigned long long FCountMs = 0;
};
