#include "Leftovers.h"

#include <windows.h>

#include <utility>

#include "FileHolders.h"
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

void TakeOffEntries(const std::wstring& aFolder, const std::vector<std::wstring>& aKeep,
                    TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome) {
  std::vector<std::wstring> keep;
  for (const std::wstring& kept : aKeep) keep.push_back(ExcludeTrailingPathDelimiter(kept));
  auto passedOver = [&](const TEntry& aEntry) {
    for (const std::wstring& kept : keep)
      if (LiesAtOrBelow(aEntry.Path, kept) || LiesAtOrBelow(kept, aEntry.Path)) return true;  // it, or on its way
    for (const TLeftover& leftover : aOutcome.DeletedAtRestart)
      if (SamePath(aEntry.Path, leftover.Path)) return true;
    return false;
  };
  const std::vector<TEntry> entries = Entries(aFolder);

  for (const TEntry& entry : entries) {
    if (entry.IsFolder || passedOver(entry)) continue;
    const DWORD error = DeleteNow(entry);
    if (error == 0) continue;
    TLeftover leftover{entry.Path, false, error, ProgramsHoldingFile(OrdinaryPath(entry.Path)), {}};
    DWORD moveError = 0;
    leftover.MovedTo = aPrivateFolder.MoveIn(entry.Path, moveError);
    leftover.MoveError = moveError;
    ScheduleOrRaise(leftover.MovedTo.empty() ? entry.Path : leftover.MovedTo, false);
    LogLeftover(leftover);
    aOutcome.DeletedAtRestart.push_back(std::move(leftover));
  }
  // The reverse of the walk's order puts every folder after what it holds.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (!entry->IsFolder || passedOver(*entry)) continue;
    const DWORD error = DeleteNow(*entry);
    if (error == 0) continue;
    ScheduleOrRaise(entry->Path, true);
    TLeftover leftover{entry->Path, true, error, {}, {}};
    LogLeftover(leftover);
    aOutcome.DeletedAtRestart.push_back(std::move(leftover));
  }
}

// A folder removed while another program holds it open with delete sharing
// is only marked for deletion: its name stays, and refuses a new folder of
// that name, until that program lets go. A bounded wait for the name of
// aFolder to go; when it stays, the folder is scheduled and becomes a
// leftover like any other, with the programs that hold it where the system
// names them. Nothing happens when aOutcome already holds it.
void AwaitFolderNameGone(const std::wstring& aFolder, TRemovalOutcome& aOutcome) {
  const std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);
  for (const TLeftover& leftover : aOutcome.DeletedAtRestart)
    if (SamePath(folder, leftover.Path)) return;
  if (Retry(kFolderNameRetries, [&] { return IsNamed(folder) ? aoFailedMayPass : aoDone; })) return;
  ScheduleOrRaise(folder, true);
  TLeftover leftover{folder, true, ERROR_DELETE_PENDING, ProgramsHoldingFile(OrdinaryPath(folder)), {}};
  LogLeftover(leftover);
  aOutcome.DeletedAtRestart.push_back(std::move(leftover));
}

}  // namespace

void TakeOffLeftovers(const std::wstring& aFolder, const std::vector<std::wstring>& aKeep,
                      TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome) {
  // A folder marked for deletion may no longer show to the look below, but
  // its name can still be there.
  if (DirectoryExists(aFolder)) TakeOffEntries(aFolder, aKeep, aPrivateFolder, aOutcome);
  if (aKeep.empty()) AwaitFolderNameGone(aFolder, aOutcome);
}
