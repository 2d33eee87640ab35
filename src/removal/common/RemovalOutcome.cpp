#include "common/RemovalOutcome.h"

#include "FolderEntries.h"
#include "SysUtils.h"

bool TRemovalOutcome::Scheduled(const std::wstring& aPath) const {
  for (const TLeftover& leftover : DeletedAtRestart)
    if (aPath.size() == leftover.Path.size() && LiesAtOrBelow(aPath, leftover.Path)) return true;
  return false;
}

bool LiesAtOrBelow(const std::wstring& aPath, const std::wstring& aTop) {
  const std::wstring top = ExcludeTrailingPathDelimiter(aTop);
  if (aPath.size() < top.size() ||
      CompareStringOrdinal(aPath.c_str(), static_cast<int>(top.size()), top.c_str(), -1, TRUE) != CSTR_EQUAL)
    return false;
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
  if (!OpenWithoutLinks(aPath, 0, aIsFolder, error) && error != kEntryChangedError)
    OpenWithoutLinks(ExtractFilePath(ExcludeTrailingPathDelimiter(aPath)), 0, true, error);
  if (error == kEntryChangedError) return error;
  return MoveFileExW(aPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? ERROR_SUCCESS : GetLastError();
}
