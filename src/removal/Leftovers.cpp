#include "Leftovers.h"

#include <windows.h>

#include <utility>

#include "FileHolders.h"
#include "FileOwner.h"
#include "FolderEntries.h"
#include "FolderTree.h"
#include "Handles.h"
#include "LongPaths.h"
#include "RemovalLog.h"
#include "Retry.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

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

// One more try: a program may have let go since the folder-tree deletion.
// The system's reason when the entry stays, 0 when it went. Deleted through
// a handle opened where no link stands on the path, so that nothing a link
// leads to is deleted, and never waiting on another program's oplock.
DWORD DeleteNow(const TEntry& aEntry) { return DeleteWithoutLinks(aEntry.Path, aEntry.IsFolder); }

[[noreturn]] void RaiseNotDeleted(const std::wstring& aPath, bool aIsFolder, DWORD aError) {
  const TResourceString& message = aIsFolder ? rs_err_FolderNotRemoved : rs_err_FileNotRemoved;
  throw Exception(Format(message.c_str(), {OrdinaryPath(aPath)}) + L"\r\n" + EOSError(aError).Message());
}

// The restart deletes by path as the system account. Nothing is scheduled
// where a link stands on the path now: the restart would delete what it
// leads to. An entry that its holder keeps from being opened even for its
// attributes is judged by the folder that holds it; the walk listed the
// entry itself as no link.
void ScheduleOrRaise(const std::wstring& aPath, bool aIsFolder) {
  DWORD error = ERROR_SUCCESS;
  if (!OpenWithoutLinks(aPath, 0, aIsFolder, error) && error != kEntryChangedError)
    OpenWithoutLinks(ExtractFilePath(ExcludeTrailingPathDelimiter(aPath)), 0, true, error);
  if (error == kEntryChangedError) RaiseNotDeleted(aPath, aIsFolder, error);
  if (!MoveFileExW(aPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) RaiseNotDeleted(aPath, aIsFolder, GetLastError());
}

bool SamePath(const std::wstring& aFirst, const std::wstring& aSecond) {
  return aFirst.size() == aSecond.size() && LiesAtOrBelow(aFirst, aSecond);
}

// Whether the folder above aPath lists it. A name marked for deletion is
// still listed, and can still be opened where the system allows it, but
// asking for its attributes may fail as if it were gone; a listing that
// cannot be had counts as present.
bool IsNamed(const std::wstring& aPath) {
  WIN32_FIND_DATAW found;
  TOwnedFindHandle find(FindFirstFileExW(aPath.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (find) return true;
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// A scanner or an indexer lets go of a folder within moments; a program
// that keeps it open longer is the restart's business.
constexpr TRetryLimits kFolderNameRetries{20, 100, false};

}  // namespace

bool LiesAtOrBelow(const std::wstring& aPath, const std::wstring& aTop) {
  const std::wstring top = ExcludeTrailingPathDelimiter(aTop);
  if (aPath.size() < top.size() ||
      CompareStringOrdinal(aPath.c_str(), static_cast<int>(top.size()), top.c_str(), -1, TRUE) != CSTR_EQUAL)
    return false;
  return aPath.size() == top.size() || aPath[top.size()] == L'\\';
}

void ScheduleTreeForRestart(const std::wstring& aPath) {
  const std::vector<TEntry> entries = Entries(aPath);
  for (const TEntry& entry : entries)
    if (!entry.IsFolder) ScheduleOrRaise(entry.Path, false);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    if (entry->IsFolder) ScheduleOrRaise(entry->Path, true);
}

namespace {

// Who besides the trusted accounts may change the path to an entry: the
// first folder from the product folder down whose access list lets someone
// else add, delete or rename entries in it, or rename it. The restart deletes
// by path, as the system account, long after the run has looked; only where
// nobody else can change the path until then does the path still lead to
// what the run found.
struct TPathGuard {
  std::wstring Folder;  // the first folder open to someone else (extended-length form); empty: none
  std::wstring Who;     // that someone, by name
  bool HoldsRefused = false;  // something below stays unscheduled, so the folder stays too
  bool Open() const { return !Who.empty(); }
};

TPathGuard GuardBelow(const TPathGuard& aAbove, HANDLE aFolder, const std::wstring& aPath) {
  if (aAbove.Open()) return {aAbove.Folder, aAbove.Who};
  std::wstring who = OtherWhoMayChangeFolder(aFolder);
  return who.empty() ? TPathGuard{} : TPathGuard{aPath, who};
}

// The folder walk opens each folder with this too: its access list is read.
constexpr ACCESS_MASK kGuardAccess = READ_CONTROL;

bool GoneOrNotOurs(DWORD aError) {
  return aError == ERROR_FILE_NOT_FOUND || aError == ERROR_PATH_NOT_FOUND || aError == kEntryChangedError;
}

// Takes off what the product folder still holds, through the handles of the
// walk: each entry is opened relative to the folder that listed it, deleted
// through that handle or moved through it into the private folder, and
// scheduled by its path only where the guard says the path stays the run's.
class TLeftoverTaker {
public:
  TLeftoverTaker(const std::vector<std::wstring>& aKeep, TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome)
      : FPrivateFolder(aPrivateFolder), FOutcome(aOutcome) {
    for (const std::wstring& kept : aKeep) FKeep.push_back(ExcludeTrailingPathDelimiter(kept));
  }

  void Run(const std::wstring& aFolder) {
    const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
    DWORD error = ERROR_SUCCESS;
    const TOwnedKernelHandle root =
        OpenWithoutLinks(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | kGuardAccess, true, error);
    if (!root) {
      if (!GoneOrNotOurs(error) && !PassedOver(folder)) TakeOffFolder(folder, true, error, RootGuard(folder));
      return;
    }
    FGuards.push_back(GuardBelow({}, root.Get(), folder));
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
    const DWORD deleteError = DeleteNow({folder, true});
    if (deleteError != ERROR_SUCCESS) TakeOffFolder(folder, true, deleteError, guard);
  }

  // Raises, naming each, when entries stay because their path is not the run's.
  void RaiseRefused() const {
    if (FRefused.empty()) return;
    std::wstring text;
    for (const std::wstring& refusal : FRefused) text += (text.empty() ? L"" : L"\r\n") + refusal;
    throw Exception(text);
  }

  // The product folder's own guard. A folder marked for deletion refuses
  // every open, and nobody can add to it, rename it or change its list any
  // more: once its holder lets go its name is free, and only who may change
  // the folder above could take it. So it is judged by that folder. One that
  // cannot be judged at all counts as open to everyone.
  static TPathGuard RootGuard(const std::wstring& aFolder) {
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle folder = OpenWithoutLinks(aFolder, kGuardAccess, true, error);
    if (folder) return GuardBelow({}, folder.Get(), aFolder);
    const std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(aFolder));
    folder = OpenWithoutLinks(parent, kGuardAccess, true, error);
    if (folder) return GuardBelow({}, folder.Get(), parent);
    return {aFolder, AccountName(WellKnownSid(WinWorldSid).data())};
  }

  // Schedules aPath where aGuard allows; records the refusal where it does not.
  bool ScheduleGuarded(const std::wstring& aPath, bool aIsFolder, const TPathGuard& aGuard) {
    if (aGuard.Open()) {
      const TResourceString& message = aIsFolder ? rs_err_FolderNotScheduled : rs_err_FileNotScheduled;
      FRefused.push_back(Format(message.c_str(), {OrdinaryPath(aPath), aGuard.Who, OrdinaryPath(aGuard.Folder)}));
      LogNotScheduled(aPath, aIsFolder, aGuard.Who, aGuard.Folder);
      for (TPathGuard& above : FGuards) above.HoldsRefused = true;
      return false;
    }
    ScheduleOrRaise(aPath, aIsFolder);
    return true;
  }

private:
  bool PassedOver(const std::wstring& aPath) const {
    for (const std::wstring& kept : FKeep)
      if (LiesAtOrBelow(aPath, kept) || LiesAtOrBelow(kept, aPath)) return true;  // it, or on its way
    for (const TLeftover& leftover : FOutcome.DeletedAtRestart)
      if (SamePath(aPath, leftover.Path)) return true;
    return false;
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
    } else if (GoneOrNotOurs(error)) {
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
    if (!leftover.MovedTo.empty())
      ScheduleOrRaise(leftover.MovedTo, false);
    else if (!ScheduleGuarded(aPath, false, FGuards.back()))
      return;
    LogLeftover(leftover);
    FOutcome.DeletedAtRestart.push_back(std::move(leftover));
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
    } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return;
    } else if (error == kEntryChangedError) {
      RaiseNotDeleted(aPath, true, error);  // a link stands there now: nothing is scheduled through it
    }
    TakeOffFolder(aPath, true, error, aGuard);
  }

  void TakeOffFolder(const std::wstring& aPath, bool aIsFolder, DWORD aError, const TPathGuard& aGuard) {
    if (aGuard.HoldsRefused) return;  // what stays inside keeps it
    if (!ScheduleGuarded(aPath, aIsFolder, aGuard)) return;
    TLeftover leftover{aPath, true, aError, {}, {}};
    LogLeftover(leftover);
    FOutcome.DeletedAtRestart.push_back(std::move(leftover));
  }

  std::vector<std::wstring> FKeep;
  TPrivateFolder& FPrivateFolder;
  TRemovalOutcome& FOutcome;
  // The guard of each folder on the walk's current branch, the product folder first.
  std::vector<TPathGuard> FGuards;
  TDeleteForm FDeleteForm;
  std::vector<std::wstring> FRefused;  // each entry left unscheduled, in the run's words
};

// A folder removed while another program holds it open with delete sharing
// is only marked for deletion: its name stays, and refuses a new folder of
// that name, until that program lets go. A bounded wait for the name of
// aFolder to go; when it stays, the folder is scheduled and becomes a
// leftover like any other, with the programs that hold it where the system
// names them. Nothing happens when aOutcome already holds it.
void AwaitFolderNameGone(const std::wstring& aFolder, const TPathGuard& aGuard, TPrivateFolder& aPrivateFolder,
                         TRemovalOutcome& aOutcome) {
  const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
  for (const TLeftover& leftover : aOutcome.DeletedAtRestart)
    if (SamePath(folder, leftover.Path)) return;
  if (Retry(kFolderNameRetries, [&] { return IsNamed(folder) ? aoFailedMayPass : aoDone; })) return;
  TLeftoverTaker taker({}, aPrivateFolder, aOutcome);
  if (!taker.ScheduleGuarded(folder, true, aGuard)) taker.RaiseRefused();
  TLeftover leftover{folder, true, ERROR_DELETE_PENDING, ProgramsHoldingFile(OrdinaryPath(folder)), {}};
  LogLeftover(leftover);
  aOutcome.DeletedAtRestart.push_back(std::move(leftover));
}

}  // namespace

void TakeOffLeftovers(const std::wstring& aFolder, const std::vector<std::wstring>& aKeep,
                      TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome) {
  // Judged before anything goes: a folder marked for deletion may refuse to
  // be opened even for its access list.
  const TPathGuard rootGuard = TLeftoverTaker::RootGuard(ExcludeTrailingPathDelimiter(aFolder));
  TLeftoverTaker taker(aKeep, aPrivateFolder, aOutcome);
  // A folder marked for deletion may no longer show to the look below, but
  // its name can still be there.
  if (DirectoryExists(aFolder)) taker.Run(aFolder);
  taker.RaiseRefused();
  if (aKeep.empty()) AwaitFolderNameGone(aFolder, rootGuard, aPrivateFolder, aOutcome);
}
