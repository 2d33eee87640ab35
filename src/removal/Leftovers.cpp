#include "Leftovers.h"

#include <windows.h>

#include <utility>

#include "FileHolders.h"
#include "FolderTree.h"
#include "LongPaths.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

namespace {

struct TEntry {
  std::wstring Path;  // long form
  bool IsFolder;
};

// Everything left below aFolder: each folder before what it holds.
std::vector<TEntry> Entries(const std::wstring& aFolder) {
  std::vector<TEntry> entries;
  VisitFolderTree(aFolder, [&](const std::wstring& aPath, unsigned long aAttributes) {
    entries.push_back({aPath, (aAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  });
  return entries;
}

// One more try: a program may have let go since the folder-tree deletion.
// The system's reason when the entry stays, 0 when it went.
DWORD DeleteNow(const TEntry& aEntry) {
  if (aEntry.IsFolder) return RemoveDirectoryW(aEntry.Path.c_str()) ? 0 : GetLastError();
  DWORD attributes = GetFileAttributesW(aEntry.Path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(aEntry.Path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(aEntry.Path.c_str()) ? 0 : GetLastError();
}

[[noreturn]] void RaiseNotDeleted(const TEntry& aEntry, DWORD aError) {
  const TResourceString& message = aEntry.IsFolder ? rs_err_FolderNotRemoved : rs_err_FileNotRemoved;
  throw Exception(Format(message.c_str(), {OrdinaryPath(aEntry.Path)}) + L"\r\n" + EOSError(aError).Message());
}

// Whether aFolder holds aKept somewhere below it.
bool Holds(const std::wstring& aFolder, const std::wstring& aKept) {
  return aKept.size() > aFolder.size() && LiesAtOrBelow(aKept, aFolder);
}

}  // namespace

bool LiesAtOrBelow(const std::wstring& aPath, const std::wstring& aTop) {
  const std::wstring top = ExcludeTrailingPathDelimiter(aTop);
  if (aPath.size() < top.size() ||
      CompareStringOrdinal(aPath.c_str(), static_cast<int>(top.size()), top.c_str(), -1, TRUE) != CSTR_EQUAL)
    return false;
  return aPath.size() == top.size() || aPath[top.size()] == L'\\';
}

DWORD DeleteAtRestart(const std::wstring& aPath) {
  const std::wstring path = ExtendedLengthPath(ExcludeTrailingPathDelimiter(aPath));
  return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? 0 : GetLastError();
}

void ScheduleLeftovers(const std::wstring& aFolder, const std::vector<std::wstring>& aKeep, TRemovalOutcome& aOutcome) {
  if (!DirectoryExists(aFolder)) return;
  std::vector<std::wstring> keep;
  for (const std::wstring& kept : aKeep) keep.push_back(ExcludeTrailingPathDelimiter(ExtendedLengthPath(kept)));
  // The walk's order, with the folder itself ahead of everything it holds.
  std::vector<TEntry> entries = {{ExcludeTrailingPathDelimiter(ExtendedLengthPath(aFolder)), true}};
  for (TEntry& entry : Entries(aFolder)) entries.push_back(std::move(entry));

  // Files first, then folders from the bottom up: the reverse of the walk's
  // order puts every folder after what it holds, the product folder last. The
  // folders that hold kept entries cannot go now, but will be empty at restart.
  std::vector<TEntry> order;
  for (const TEntry& entry : entries)
    if (!entry.IsFolder) order.push_back(entry);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    if (entry->IsFolder) order.push_back(*entry);

  std::vector<std::pair<TEntry, TLeftover>> stay;
  bool anyStays = false;
  for (const TEntry& entry : order) {
    bool kept = false, holdsKept = false;
    for (const std::wstring& k : keep) {
      kept = kept || LiesAtOrBelow(entry.Path, k);
      holdsKept = holdsKept || Holds(entry.Path, k);
    }
    if (kept) continue;
    DWORD error = holdsKept ? ERROR_DIR_NOT_EMPTY : DeleteNow(entry);
    if (error == 0) continue;
    anyStays = anyStays || !holdsKept;
    TLeftover leftover{OrdinaryPath(entry.Path), entry.IsFolder, error, {}};
    if (!entry.IsFolder) leftover.HeldBy = ProgramsHoldingFile(leftover.Path);
    stay.emplace_back(entry, std::move(leftover));
  }
  // The folders on the way to the kept entries alone are the helper's to remove.
  if (!anyStays) return;
  for (auto& [entry, leftover] : stay) {
    if (DWORD error = DeleteAtRestart(entry.Path)) RaiseNotDeleted(entry, error);
    aOutcome.DeletedAtRestart.push_back(std::move(leftover));
  }
}
