#include "FolderDeleteProgress.h"

#include <windows.h>

#include <algorithm>

#include "RemovalProgress.h"
#include "RemovalSteps.h"
#include "SysUtils.h"
#include "uRemovalRun.h"

TFolderDeleteProgress::TFolderDeleteProgress(const std::wstring& aFolder) {
  if (!StepProgressWatched() || !DirectoryExists(aFolder)) return;
  const ULONGLONG start = GetTickCount64();
  auto showCount = [this](bool aAtOnce) {
    ReportStepProgress({Format(rs_setup_ProgressCounting.c_str(), {GroupedNumber(FFiles)})}, aAtOnce);
  };
  showCount(true);
  VisitFolderTree(aFolder, [&](const std::wstring&, unsigned long aAttributes) {
    ++((aAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FFolders : FFiles);
    if (StepProgressDue()) showCount(false);
  });
  FCountMs = GetTickCount64() - start;
  FCounted = true;
}

std::wstring TFolderDeleteProgress::CountText() const {
  if (!FCounted) return L"";
  return L" (counted first for the window: " + std::to_wstring(FFiles) + L" files and " + std::to_wstring(FFolders) +
         L" folders, in " + StepTimeText(FCountMs) + L")";
}

void TFolderDeleteProgress::Follow(TFolderTreeOutcome& aOutcome) {
  if (!FCounted) return;
  Show(aOutcome, true, false);
  aOutcome.OnTried = [this](const TFolderTreeOutcome& aSoFar) {
    if (StepProgressDue()) Show(aSoFar, false, false);
  };
}

void TFolderDeleteProgress::Finish(const TFolderTreeOutcome& aOutcome) {
  if (FCounted) Show(aOutcome, true, true);
}

// Files go first, then the folders from the bottom up, the folder itself
// last: the count line names the part under way, and the bar covers both.
// Entries that appear after the count make it run past the total; the bar
// then stays one short of full until the delete has ended, and the count
// line's total grows with the count rather than fall below it.
void TFolderDeleteProgress::Show(const TFolderTreeOutcome& aOutcome, bool aAtOnce, bool aEnded) const {
  const int tried = aOutcome.FilesDeleted + aOutcome.FoldersRemoved + static_cast<int>(aOutcome.Left.size());
  const int folders = FFolders + 1;
  const int total = FFiles + folders;
  TStepProgress progress;
  progress.Total = total;
  progress.Done = aEnded ? total : std::min(tried, total - 1);
  if (tried < FFiles && !aEnded) {
    progress.Text = Format(rs_setup_ProgressFiles.c_str(), {GroupedNumber(tried), GroupedNumber(FFiles)});
  } else {
    const int foldersTried = aEnded ? std::max(folders, tried - FFiles) : std::max(0, tried - FFiles);
    progress.Text = Format(rs_setup_ProgressFolders.c_str(),
                           {GroupedNumber(foldersTried), GroupedNumber(std::max(folders, foldersTried))});
  }
  ReportStepProgress(std::move(progress), aAtOnce);
}
