#include "steps/ProductFolder.h"

#include <windows.h>

#include <algorithm>

#include "BaseLogFile.h"
#include "FolderTree.h"
#include "LongPaths.h"
#include "SysUtils.h"
#include "common/ProductConstants.h"
#include "common/RunLog.h"
#include "common/StepProgress.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"
#include "steps/UninstallerParts.h"

namespace {

// The folder's delete as the splash window shows it: first a count of what
// the tree holds, then each file and folder tried against that count.
//
// The total is counted by listing the tree before the delete, once and only
// when a window watches: a total known before the first file goes never
// changes afterwards, so the count line's "of" stays put and the bar moves
// one way. The listing costs a share of the delete (bench_foldertree's
// "progress" part prints it); a quiet run never pays it.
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

void TFolderDeleteProgress::Show(const TFolderTreeOutcome& aOutcome, bool aAtOnce, bool aEnded) const {
  ReportStepProgress(FolderDeleteFigures(FFiles, FFolders, aOutcome, aEnded), aAtOnce);
}

// The product folder after the folder-tree deletion: what it removed and
// each file or folder left with the system's reason.
void LogProductFolder(const std::wstring& aFolder, bool aExisted, const TFolderTreeOutcome& aOutcome) {
  if (!aExisted) {
    LogStep(llInfo, L"Folder", OrdinaryPath(aFolder) + L": not present");
    return;
  }
  // What others deleted meanwhile is counted apart: the run did not delete it.
  const int gone = aOutcome.FilesGone + aOutcome.FoldersGone;
  LogStep(aOutcome.Left.empty() ? llInfo : llWarning, L"Folder",
          Format(L"%s: files deleted: %d, folders removed: %d, left: %d",
                 {OrdinaryPath(aFolder), aOutcome.FilesDeleted, aOutcome.FoldersRemoved, aOutcome.Left.size()}) +
              (gone ? Format(L", gone before the run reached them: %d", {gone}) : L""));
  for (const TFolderTreeOutcome::TLeft& left : aOutcome.Left)
    LogStep(llWarning, L"Folder", Format(L"left: %s: %s", {OrdinaryPath(left.Path), SystemErrorText(left.Error)}));
}

std::wstring DeleteTheProductFolder(TRemovalRun& aRun) {
  const std::wstring& folder = aRun.Product.Folder;
  const bool existed = DirectoryExists(folder);
  TFolderDeleteProgress progress(folder);
  TFolderTreeOutcome tree;
  progress.Follow(tree);
  {
    TKeepUninstaller keep(aRun.Product.Uninstaller);
    ProcessFolderTree(folder, folder, kFolderMask, ftaDelete, true, true, nullptr, &tree);
  }
  progress.Finish(tree);
  tree.OnTried = nullptr;
  LogProductFolder(folder, existed, tree);
  return std::to_wstring(tree.FilesDeleted) + L" files and " + std::to_wstring(tree.FoldersRemoved) +
         L" folders deleted, " + std::to_wstring(tree.Left.size()) + L" left" + progress.CountText();
}

// Whether the folder (extended-length form, as are all paths here) holds
// anything that neither the restart nor the uninstaller's last step takes off.
void FolderRemains(const TProduct& aProduct, const TRemovalOutcome& aOutcome, const std::vector<std::wstring>& aKeep,
                   std::vector<std::wstring>& aParts) {
  const std::wstring& folder = aProduct.Folder;
  if (!DirectoryExists(folder)) return;
  std::vector<std::wstring> accounted = aKeep;
  for (const TLeftover& leftover : aOutcome.DeletedAtRestart) accounted.push_back(leftover.Path);
  bool remains = !AccountedFor(ExcludeTrailingPathDelimiter(folder), accounted);
  VisitFolderTree(folder, [&](const std::wstring& aPath, unsigned long) {
    remains = remains || !AccountedFor(aPath, accounted);
  });
  if (remains) aParts.push_back(Format(rs_setup_RemainsFolder.c_str(), {aProduct.FolderShown}));
}

}  // namespace

// Files go first, then the folders from the bottom up, the folder itself
// last: the count line names the part under way, and the bar covers both.
// Entries that appear after the count make it run past the total; the bar
// then stays one short of full until the delete has ended, and the count
// line's total grows with the count rather than fall below it.
TStepProgress FolderDeleteFigures(int aFiles, int aFolders, const TFolderTreeOutcome& aOutcome, bool aEnded) {
  // An entry that others deleted before the delete reached it is tried too.
  const int tried = aOutcome.FilesDeleted + aOutcome.FoldersRemoved + aOutcome.FilesGone + aOutcome.FoldersGone +
                    static_cast<int>(aOutcome.Left.size());
  const int folders = aFolders + 1;
  const int total = aFiles + folders;
  TStepProgress progress;
  progress.Total = total;
  progress.Done = aEnded ? total : std::min(tried, total - 1);
  if (tried < aFiles && !aEnded) {
    progress.Text = Format(rs_setup_ProgressFiles.c_str(), {GroupedNumber(tried), GroupedNumber(aFiles)});
  } else {
    const int foldersTried = aEnded ? std::max(folders, tried - aFiles) : std::max(0, tried - aFiles);
    progress.Text = Format(rs_setup_ProgressFolders.c_str(),
                           {GroupedNumber(foldersTried), GroupedNumber(std::max(folders, foldersTried))});
  }
  return progress;
}

const TRemovalStep kRemoveFolderStep{&rs_setup_StepRemoveFolder, DeleteTheProductFolder, FolderRemains};
