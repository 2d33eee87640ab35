#include "steps/Leftovers.h"

#include <windows.h>

#include <utility>

#include "BaseLogFile.h"
#include "FileOwner.h"
#include "FolderEntries.h"
#include "FolderTree.h"
#include "Handles.h"
#include "LongPaths.h"
#include "Retry.h"
#include "SysUtils.h"
#include "common/FileHolders.h"
#include "common/RunLog.h"
#include "common/uSetupFunc.h"

namespace {

struct TEntry {
  std::wstring Path;  // extended-length form, as the walk gives it
  bool IsFolder;
};

// aFolder itself, then everything below it: each folder before what it holds.
std::vector<TEntry> Entries(const std::wstring& aFolder) {
  std::vector<TEntry> entries = {{ExcludeTrailingPathDelimiter(aFolder), true}};
  VisitFolderTree(aFolder, [&](const std::wstring& aPath, unsigned long aAttributes) {
    entries.push_back({aPath, (aAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  });
  return entries;
}

[[noreturn]] void RaiseNotDeleted(const std::wstring& aPath, bool aIsFolder, DWORD aError) {
  const TResourceString& message = aIsFolder ? rs_err_FolderNotRemoved : rs_err_FileNotRemoved;
  throw Exception(Format(message.c_str(), {OrdinaryPath(aPath)}) + L"\r\n" + EOSError(aError).Message());
}

// Whether aPath was scheduled: false when it is gone by now, which is what
// the run wanted (nothing is scheduled at a name that may be taken anew).
bool ScheduleOrRaise(const std::wstring& aPath, bool aIsFolder) {
  const DWORD error = ScheduleAtRestart(aPath, aIsFolder);
  if (IsEntryGone(error)) return false;
  if (error != ERROR_SUCCESS) RaiseNotDeleted(aPath, aIsFolder, error);
  return true;
}

// Whether the folder above aPath lists it. A name marked for deletion is
// still listed, and can still be opened where the system allows it, but
// asking for its attributes may fail as if it were gone; a listing that
// cannot be had counts as present.
bool IsNamed(const std::wstring& aPath) {
  WIN32_FIND_DATAW found;
  TOwnedFindHandle find(FindFirstFileExW(aPath.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  return find || !IsEntryGone(GetLastError());
}

// A scanner or an indexer lets go of a folder within moments; a program
// that keeps it open longer is the restart's business.
constexpr TRetryLimits kFolderNameRetries{20, 100, false};

// A file or folder of the product left for the next restart: where it waits,
// why, and, for a file scheduled by its path, what that asks of an
// administrator.
void LogLeftover(const TLeftover& aLeftover) {
  const std::wstring path = OrdinaryPath(aLeftover.Path);
  std::wstring text;
  if (aLeftover.IsFolder && aLeftover.DeleteError == ERROR_DELETE_PENDING) {
    text = path + L"\\: removed, but its name stays while another program holds it open (" +
           SystemErrorText(aLeftover.DeleteError) +
           L"); the name goes when that program lets go, and the restart removes the folder if it is empty by then";
    if (aLeftover.HeldBy.empty()) text += L"; the system does not name the program";
  } else if (aLeftover.IsFolder) {
    text = path + L"\\: not removed (" + SystemErrorText(aLeftover.DeleteError) +
           L"); removed at the next restart if it is empty by then";
  } else if (!aLeftover.MovedTo.empty()) {
    text = path + L": in use (" + SystemErrorText(aLeftover.DeleteError) + L"); moved to " +
           OrdinaryPath(aLeftover.MovedTo) + L", deleted there at the next restart";
  } else {
    text = path + L": in use (" + SystemErrorText(aLeftover.DeleteError) + L") and cannot be moved (" +
           SystemErrorText(aLeftover.MoveError) +
           L"); deleted at the next restart by its path: restart before installing the product again";
  }
  for (const std::wstring& holder : aLeftover.HeldBy) text += L"; held by " + holder;
  LogStep(llWarning, L"Restart", text);
}

// Who besides the trusted accounts may change the path to an entry: the
// first folder from the product folder down whose access list lets someone
// else add, delete or rename entries in it, or rename it. The restart deletes
// by path, as the system account, long after the run has looked; only where
// nobody else can change the path until then does the path still lead to
// what the run found.
// The folder is the first one open to someone else; empty: none.
struct TPathGuard : TOpenFolder {
  bool HoldsRefused = false;  // something below stays unscheduled, so the folder stays too
};

TPathGuard GuardOf(const TOpenFolder& aOpen) { return {aOpen, false}; }

TPathGuard GuardBelow(const TOpenFolder& aAbove, HANDLE aFolder, const std::wstring& aPath) {
  if (aAbove.Open()) return GuardOf(aAbove);
  std::wstring who = OtherWhoMayChangeFolder(aFolder);
  return who.empty() ? TPathGuard{} : GuardOf({aPath, who});
}

// The folder walk opens each folder with this too: its access list is read.
constexpr ACCESS_MASK kGuardAccess = READ_CONTROL;

// The product folder's own guard, aWay (the folders on the way to it) first.
// A folder marked for deletion refuses every open, and nobody can add to it,
// rename it or change its list any more: once its holder lets go its name is
// free, and only who may change the folder above could take it. So it is
// judged by that folder. One that cannot be judged at all counts as open to
// everyone.
TPathGuard RootGuard(const std::wstring& aFolder, const TOpenFolder& aWay) {
  if (aWay.Open()) return GuardOf(aWay);
  DWORD error = ERROR_SUCCESS;
  TOwnedKernelHandle folder = OpenWithoutLinks(aFolder, kGuardAccess, true, error);
  if (folder) return GuardBelow({}, folder.Get(), aFolder);
  const std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(aFolder));
  folder = OpenWithoutLinks(parent, kGuardAccess, true, error);
  if (folder) return GuardBelow({}, folder.Get(), parent);
  return GuardOf({aFolder, AccountName(WellKnownSid(WinWorldSid).data())});
}

// Takes off what the product folder still holds, through the handles of the
// walk: each entry is opened relative to the folder that listed it, deleted
// through that handle or moved through it into the private folder, and
// scheduled by its path only where the guard says the path stays the run's.
class TLeftoverTaker {
public:
  // aWay: who may change the way to the product folder, and so to the
  // private folder beside it.
  TLeftoverTaker(const std::vector<std::wstring>& aKeep, const TOpenFolder& aWay, TPrivateFolder& aPrivateFolder,
                 TRemovalOutcome& aOutcome)
      : FWay(aWay), FPrivateFolder(aPrivateFolder), FOutcome(aOutcome) {
    for (const std::wstring& kept : aKeep) FKeep.push_back(ExcludeTrailingPathDelimiter(kept));
  }

  void Run(const std::wstring& aFolder) {
    const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
    DWORD error = ERROR_SUCCESS;
    const TOwnedKernelHandle root =
        OpenWithoutLinks(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | kGuardAccess, true, error);
    if (!root) {
      if (!IsEntryGone(error) && error != kEntryChangedError && !PassedOver(folder))
        TakeOffFolder(folder, error, RootGuard(folder, FWay));
      return;
    }
    FGuards.push_back(GuardBelow(FWay, root.Get(), folder));
    WalkFolderTree(
        root.Get(), folder + L"\\", kGuardAccess,
        [this](const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry, HANDLE aEntered) {
          if (aEntered) {
            FGuards.push_back(GuardBelow(FGuards.back(), aEntered, aPath));
          } else if (aEntry.Attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link, or a folder that could not be opened: nothing of it is walked.
            TakeOffListedFolder(aPath, aFolder, aEntry, FGuards.back());
          } else if (!PassedOver(aPath)) {
            TakeOffFile(aPath, aFolder, aEntry);
          }
        },
        [this](const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry) {
          const TPathGuard guard = FGuards.back();
          FGuards.pop_back();
          TakeOffListedFolder(aPath, aFolder, aEntry, guard);
        });
    const TPathGuard guard = FGuards.back();
    FGuards.clear();
    if (PassedOver(folder)) return;
    // One more try: a program may have let go since the folder-tree deletion.
    // Deleted through a handle opened where no link stands on the path, and
    // never waiting on another program's oplock.
    const DWORD deleteError = DeleteWithoutLinks(folder, true);
    if (deleteError != ERROR_SUCCESS) TakeOffFolder(folder, deleteError, guard);
  }

  // A folder removed while another program holds it open with delete sharing
  // is only marked for deletion: its name stays, and refuses a new folder of
  // that name, until that program lets go. A bounded wait for the name of
  // aFolder to go; when it stays, the folder is scheduled and becomes a
  // leftover like any other, with the programs that hold it where the system
  // names them. Nothing happens when it is already scheduled.
  void AwaitNameGone(const std::wstring& aFolder, const TPathGuard& aGuard) {
    const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
    if (FOutcome.Scheduled(folder)) return;
    if (Retry(kFolderNameRetries, [&] { return IsNamed(folder) ? aoFailedMayPass : aoDone; })) return;
    if (ScheduleGuarded(folder, true, aGuard))
      Record({folder, true, ERROR_DELETE_PENDING, ProgramsHoldingFile(OrdinaryPath(folder)), {}});
  }

  // Raises, naming each, when entries stay because their path is not the run's.
  void RaiseRefused() const {
    if (FRefused.empty()) return;
    std::wstring text;
    for (const std::wstring& refusal : FRefused) text += (text.empty() ? L"" : L"\r\n") + refusal;
    throw Exception(text);
  }

private:
  // The uninstaller's own parts, the folders on their way, and what is
  // already scheduled are passed over.
  bool PassedOver(const std::wstring& aPath) const { return AccountedFor(aPath, FKeep) || FOutcome.Scheduled(aPath); }

  // Schedules aPath where aGuard allows; records the refusal where it does not.
  // False when not scheduled: refused, or gone meanwhile.
  bool ScheduleGuarded(const std::wstring& aPath, bool aIsFolder, const TPathGuard& aGuard) {
    if (aGuard.Open()) {
      FRefused.push_back(RefuseToSchedule(aPath, aIsFolder, aGuard));
      for (TPathGuard& above : FGuards) above.HoldsRefused = true;
      return false;
    }
    return ScheduleOrRaise(aPath, aIsFolder);
  }

  // A scheduled entry: to the log, and to the outcome.
  void Record(TLeftover aLeftover) {
    LogLeftover(aLeftover);
    FOutcome.DeletedAtRestart.push_back(std::move(aLeftover));
  }

  // One more try: a program may have let go since the folder-tree deletion.
  // A file that stays moves into the private folder through its handle where
  // the system allows it; else it is scheduled by its path where that is safe.
  void TakeOffFile(const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry) {
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle file = OpenListedEntry(aFolder, aEntry, DELETE | FILE_WRITE_ATTRIBUTES, error);
    if (file) {
      error = DeleteOpenedFile(file.Get(), aEntry.Attributes, FDeleteForm);
      if (error == ERROR_SUCCESS) return;  // it goes as the handle closes
    } else if (IsEntryGone(error) || error == kEntryChangedError) {
      return;  // another entry at its name is no leftover of the run's, and remains
    }
    // Under Wine, which acts on a handle's entry by the name it was opened
    // by, a name that leads elsewhere by now is not moved at all; Windows
    // finds the listed entry here again through the folder's handle.
    DWORD again = ERROR_SUCCESS;
    if (file && !OpenListedEntry(aFolder, aEntry, 0, again) && again == kEntryChangedError) return;
    TLeftover leftover{aPath, false, error, ProgramsHoldingFile(OrdinaryPath(aPath)), {}};
    DWORD moveError = error;
    if (file) leftover.MovedTo = FPrivateFolder.MoveIn(file.Get(), aPath, moveError);
    file.Reset();
    leftover.MoveError = moveError;
    // What moved lies in the run's private folder, which nobody else can
    // change: only the way to it is judged.
    if (!ScheduleGuarded(leftover.MovedTo.empty() ? aPath : leftover.MovedTo, false,
                         leftover.MovedTo.empty() ? FGuards.back() : GuardOf(FWay)))
      return;
    Record(std::move(leftover));
  }

  // A folder, once everything in it was tried: removed through a handle
  // opened relative to its parent, or scheduled where its guard allows.
  void TakeOffListedFolder(const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry,
                           const TPathGuard& aGuard) {
    if (PassedOver(aPath)) return;
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle folder = OpenListedEntry(aFolder, aEntry, DELETE | FILE_WRITE_ATTRIBUTES, error);
    if (folder) {
      error = DeleteOpenedFolder(folder.Get(), FDeleteForm);
      folder.Reset();
      if (error == ERROR_SUCCESS) return;
    } else if (IsEntryGone(error)) {
      return;
    } else if (error == kEntryChangedError) {
      RaiseNotDeleted(aPath, true, error);  // a link stands there now: nothing is scheduled through it
    }
    TakeOffFolder(aPath, error, aGuard);
  }

  void TakeOffFolder(const std::wstring& aPath, DWORD aError, const TPathGuard& aGuard) {
    if (aGuard.HoldsRefused) return;  // what stays inside keeps it
    if (ScheduleGuarded(aPath, true, aGuard)) Record({aPath, true, aError, {}, {}});
  }

  std::vector<std::wstring> FKeep;
  TOpenFolder FWay;
  TPrivateFolder& FPrivateFolder;
  TRemovalOutcome& FOutcome;
  // The guard of each folder on the walk's current branch, the product folder first.
  std::vector<TPathGuard> FGuards;
  TDeleteForm FDeleteForm;
  std::vector<std::wstring> FRefused;  // each entry left unscheduled, in the run's words
};

std::wstring TakeOffProductLeftovers(TRemovalRun& aRun) {
  TakeOffLeftovers(aRun.Product.Folder, aRun.Product.Uninstaller.Paths(), aRun.PrivateFolder, aRun.Outcome);
  return {};
}

}  // namespace

void ScheduleTreeForRestart(const std::wstring& aPath) {
  const std::vector<TEntry> entries = Entries(aPath);
  for (const TEntry& entry : entries)
    if (!entry.IsFolder) ScheduleOrRaise(entry.Path, false);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    if (entry->IsFolder) ScheduleOrRaise(entry->Path, true);
}

void TakeOffLeftovers(const std::wstring& aFolder, const std::vector<std::wstring>& aKeep,
                      TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome) {
  // Judged before anything goes: a folder marked for deletion may refuse to
  // be opened even for its access list.
  const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
  const TOpenFolder way = WhoMayChangeWayTo(folder);
  const TPathGuard rootGuard = RootGuard(folder, way);
  TLeftoverTaker taker(aKeep, way, aPrivateFolder, aOutcome);
  // A folder marked for deletion may no longer show to the look below, but
  // its name can still be there.
  if (DirectoryExists(aFolder)) taker.Run(aFolder);
  taker.RaiseRefused();
  if (aKeep.empty()) {
    taker.AwaitNameGone(aFolder, rootGuard);
    taker.RaiseRefused();
  }
}

const TRemovalStep kLeftoversStep{nullptr, TakeOffProductLeftovers, nullptr};
