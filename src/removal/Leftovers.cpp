#include "Leftovers.h"

#include <windows.h>

#include <vector>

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

// One more try, to learn the system's reason; 0 when it went after all.
DWORD DeleteError(const TEntry& aEntry) {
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

}  // namespace

void RaiseForLeftovers(const std::wstring& aFolder) {
  if (!DirectoryExists(aFolder)) return;
  std::vector<TEntry> entries = Entries(aFolder);
  for (const TEntry& entry : entries)
    if (!entry.IsFolder)
      if (DWORD error = DeleteError(entry)) RaiseNotDeleted(entry, error);
  // Folders from the bottom up, the product folder last.
  entries.push_back({ExtendedLengthPath(aFolder), true});
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    if (entry->IsFolder)
      if (DWORD error = DeleteError(*entry)) RaiseNotDeleted(*entry, error);
}
