/*
 * Compares paths with what is already left for the restart, puts entries on the system's restart
 * list, and finds out whether a folder leading to a path could be swapped before then. The path
 * tests rest on LiesAtOrBelow, so they share its rules for letter case and separators.
 * WhoMayChangeWayTo returns a TOpenFolder, which RefuseToSchedule turns into a log line and a
 * message. ScheduleAtRestart does not look at those rights itself, so that question is its
 * caller's to ask.
 */
#include "common/RemovalOutcome.h"

#include "FileOwner.h"
#include "FolderEntries.h"
#include "Handles.h"
#include "BaseLogFile.h"
#include "LongPaths.h"
#include "SysUtils.h"
#include "common/uSetupFunc.h"

bool TRemovalOutcome::Scheduled(const std::wstring& aPath) const {
  // Equal length leaves only the "at" case of LiesAtOrBelow, so an entry inside a scheduled folder
  // does not itself count as scheduled.
  for (const TLeftover& leftover : DeletedAtRestart)
    if (aPath.size() == leftover.Path.size() && LiesAtOrBelow(aPath, leftover.Path)) return true;
  return false;
}

bool LiesAtOrBelow(const std::wstring& aPath, const std::wstring& aTop) {
  const std::wstring top = ExcludeTrailingPathDelimiter(aTop);
  if (aPath.size() < top.size() ||
      CompareStringOrdinal(aPath.c_str(), static_cast<int>(top.size()), top.c_str(), -1, TRUE) != CSTR_EQUAL)
    return false;
  // "C:\App2" starts with "C:\App", but its character at index 6 is "2" and not a backslash, so it
  // does not lie below that folder.
  return aPath.size() == top.size() || aPath[top.size()] == L'\\';
}

bool AccountedFor(const std::wstring& aPath, const std::vector<std::wstring>& aParts) {
  for (const std::wstring& part : aParts)
    if (LiesAtOrBelow(aPath, part) || LiesAtOrBelow(part, aPath)) return true;
  return false;
}

DWORD ScheduleAtRestart(const std::wstring& aPath, bool aIsFolder) {
  DWORD error = ERROR_SUCCESS;
  // The walk listed the entry itself as no link.
  if (!OpenWithoutLinks(aPath, 0, aIsFolder, error)) {
    if (IsEntryGone(error)) return error;
    if (error != kEntryChangedError)
      OpenWithoutLinks(ExtractFilePath(ExcludeTrailingPathDelimiter(aPath)), 0, true, error);
  }
  if (error == kEntryChangedError) return error;
  // With no target and this flag the system deletes the entry as it starts, and a folder only if
  // it is empty by then, so its contents must be scheduled before it.
  return MoveFileExW(aPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? ERROR_SUCCESS : GetLastError();
}

TOpenFolder WhoMayChangeWayTo(const std::wstring& aFolder) {
  // The folders above, the nearest first, up to the volume's root ("\\?\C:\";
  // the product lies on a drive, never on a share).
  std::vector<std::wstring> above;
  // "\\?\C:\A\B" gives "\\?\C:\A\" and then "\\?\C:\", where the colon test ends the walk. A
  // parent no shorter than its folder would otherwise repeat forever.
  for (std::wstring folder = ExcludeTrailingPathDelimiter(aFolder);;) {
    const std::wstring parent = ExtractFilePath(folder);
    if (parent.size() >= folder.size() || parent.size() < 4) break;
    above.push_back(parent);
    if (parent.size() >= 2 && parent[parent.size() - 2] == L':') break;
    folder = ExcludeTrailingPathDelimiter(parent);
  }
  for (auto folder = above.rbegin(); folder != above.rend(); ++folder) {
    // Opened as it stands, a link itself: who may change it is asked of the
    // folder that is there now.
    const TOwnedKernelHandle opened(CreateFileW(folder->c_str(), READ_CONTROL,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                                nullptr));
    std::wstring who = opened ? OtherWhoMayChangeFolder(opened.Get(), fcWayThrough)
                              : AccountName(WellKnownSid(WinWorldSid).data());
    if (!who.empty()) {
      // Without its backslash "\\?\C:" would name the volume and not its root folder.
      const bool root = folder->size() >= 2 && (*folder)[folder->size() - 2] == L':';
      return {root ? *folder : ExcludeTrailingPathDelimiter(*folder), std::move(who)};
    }
  }
  return {};
}

std::wstring RefuseToSchedule(const std::wstring& aPath, bool aIsFolder, const TOpenFolder& aOpen) {
  LogStep(llError, L"Restart",
          OrdinaryPath(aPath) + (aIsFolder ? L"\\" : L"") + L": not deleted, and not scheduled for the restart: " +
              aOpen.Who + L" may change the folder " + OrdinaryPath(aOpen.Folder) +
              L", so by the restart the path may lead elsewhere; it stays");
  const TResourceString& message = aIsFolder ? rs_err_FolderNotScheduled : rs_err_FileNotScheduled;
  return Format(message.c_str(), {OrdinaryPath(aPath), aOpen.Who, OrdinaryPath(aOpen.Folder)});
}
