// A folder's entries listed through the folder's own handle, and each entry
// opened and deleted relative to that handle as it was listed. A path is
// looked up again at every use, and whoever may rename things on it can make
// it lead elsewhere between the listing and the delete; a held folder cannot
// be swapped, and an entry opened relative to it is checked to be the one
// the listing showed.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "Handles.h"
#include "OpenInFolder.h"

// One entry as its folder's listing gave it.
struct TListedEntry {
  std::wstring_view Name;  // valid until the listing moves on
  DWORD Attributes = 0;
  LONGLONG FileId = 0;  // the file system's identity of the entry within its volume
};

// Lists the folder held by aFolder (opened with FILE_LIST_DIRECTORY) for the
// entries matching aMask ("*.*" and "*" take every entry), "." and ".." left
// out, in the order the file system delivers them. The system hands entries
// over in batches; one batch is held at a time, so a folder of any size costs
// the same memory.
class TFolderListing {
public:
  TFolderListing(HANDLE aFolder, std::wstring_view aMask);
  TFolderListing(TFolderListing&&) = default;
  TFolderListing& operator=(TFolderListing&&) = default;

  // The next entry; false at the end, or when the folder cannot be listed.
  bool Next(TListedEntry& aEntry);
  // Whether the last Next read a new batch from the system.
  bool FetchedBatch() const { return FFetched; }

private:
  HANDLE FFolder;
  std::wstring FMask;
  std::vector<LONGLONG> FBuffer;  // 8-byte aligned, as the entries must be
  size_t FOffset = 0;
  bool FHaveBatch = false;
  bool FFirst = true;
  bool FEnded = false;
  bool FFetched = false;
};

// Refusal of an entry that is no longer the one that was listed: a link, or
// another file or folder, stands at its name now.
constexpr DWORD kEntryChangedError = ERROR_CANT_ACCESS_FILE;
// Another program holds an opportunistic lock on the entry that must be
// broken first; the holder has been told, and a later try may pass.
constexpr DWORD kOplockBreakError = kErrorOplockBreakInProgress;

// Opens aEntry of the folder held by aFolder for aAccess (SYNCHRONIZE and
// FILE_READ_ATTRIBUTES are added), sharing everything. A link in its place is
// opened itself where the system can; the open never waits for another
// program's opportunistic lock to be broken. Null on failure with the
// system's error code in aError: kEntryChangedError when what opened is not
// the listed entry (another identity, or a link where none was listed, or
// none where one was), kOplockBreakError when an oplock stood in the way.
TOwnedKernelHandle OpenListedEntry(HANDLE aFolder, const TListedEntry& aEntry, ACCESS_MASK aAccess, DWORD& aError);

// Deletes the entry held by aEntry (opened with DELETE and
// FILE_WRITE_ATTRIBUTES) once the handle is closed; aAttributes are the ones
// the listing showed, and a read-only attribute, then or set since, is
// cleared first. 0 when the delete is set, else the system's error code (a
// folder that still holds something: ERROR_DIR_NOT_EMPTY).
DWORD DeleteOpenedEntry(HANDLE aEntry, DWORD aAttributes);

// The volume and the 64-bit file id of what aHandle holds, the form a
// folder's listing gives (FileIdentity.h holds the full identity, for
// comparing two opened objects); false when the system cannot tell.
struct TVolumeFileId {
  DWORD Volume = 0;
  LONGLONG FileId = 0;
  bool operator==(const TVolumeFileId&) const = default;
};
bool VolumeFileIdOf(HANDLE aHandle, TVolumeFileId& aIdentity);

// Opens aPath (in the "\\?\" form or ordinary) for aAccess, sharing
// everything, a folder when aFolder, when no link stands anywhere on it:
// neither the entry itself nor a folder on its way (the system's own name
// for what was opened must be aPath). Never waits for another program's
// oplock. Null on failure with the system's error code in aError,
// kEntryChangedError when a link stands on the path, kOplockBreakError when
// an oplock stood in the way.
TOwnedKernelHandle OpenWithoutLinks(const std::wstring& aPath, ACCESS_MASK aAccess, bool aFolder, DWORD& aError);

// Deletes aPath, a folder when aFolder, through a handle opened by
// OpenWithoutLinks, clearing a read-only attribute first; the entry goes as
// the handle closes. 0 when the delete was set, else the system's error code.
DWORD DeleteWithoutLinks(const std::wstring& aPath, bool aFolder);
