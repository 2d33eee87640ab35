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

// Whether aFileId is an id at all: some file systems and redirectors list 0,
// and ones with 128-bit ids list -1 where the id does not fit in 64 bits.
bool IsUsableFileId(LONGLONG aFileId);

// Whether aName matches aMask as the system's own file search matches a
// file's name: "*" any run of characters, "?" any one character or none
// before a dot or the end, "*." the names without a dot, a trailing dot
// dropped ("name." is "name"), "*.*" every name, letter case ignored. An
// empty mask matches nothing.
bool MatchesMask(std::wstring_view aName, std::wstring_view aMask);

// Lists the folder held by aFolder (opened with FILE_LIST_DIRECTORY) for the
// entries whose names match aMask (MatchesMask), "." and ".." left out, in
// the order the file system delivers them. The system hands entries over in
// batches; one batch is held at a time, so a folder of any size costs the
// same memory. The mask is matched here, not by the file system, so that it
// means the same on every one; an empty mask asks the system for nothing.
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
  bool FEverything;  // the mask takes every name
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

// Whether an open of a listed entry that failed with aError found it gone:
// nothing stands at its name any more, or the folder it was listed in is no
// longer there (someone else deleted it after the listing). Such an entry is
// what a delete wants, not a failure. kEntryChangedError is not gone:
// something else stands at the name now.
bool IsEntryGone(DWORD aError);

// Opens aEntry of the folder held by aFolder for aAccess (SYNCHRONIZE and
// FILE_READ_ATTRIBUTES are added), sharing everything. A link in its place is
// opened itself where the system can; the open never waits for another
// program's opportunistic lock to be broken. Null on failure with the
// system's error code in aError: kEntryChangedError when what opened is not
// the listed entry (another file id, or a link where none was listed, or
// none where one was), kOplockBreakError when an oplock stood in the way.
//
// Only the file id and the attributes are asked for: the volume is the
// folder's, since a relative open never leaves it but through a mount point,
// which is a link. Where the listing or the opened entry has no usable id
// (IsUsableFileId), the entry counts as the listed one when it was opened by
// its listed name in the held folder without following a link, and the link
// attribute agrees: on Windows a link put in its place is opened itself and
// shows as one.
TOwnedKernelHandle OpenListedEntry(HANDLE aFolder, const TListedEntry& aEntry, ACCESS_MASK aAccess, DWORD& aError);

// How a volume takes a delete, learnt once for a run over it. The delete is
// asked for with POSIX semantics, so that the name goes at once even while
// another program holds the file open with delete sharing (as the system's
// own DeleteFile does since Windows 10 1809), and with the read-only
// attribute ignored, in one call. Systems and file systems that refuse that
// form (older Windows, FAT, Wine) get the classic one; the refusal is
// remembered, so that it costs one call a run, not one a file.
struct TDeleteForm {
  bool ClassicOnly = false;
};

// Deletes the file held by aFile (opened with DELETE and
// FILE_WRITE_ATTRIBUTES) as the handle is closed: at once where the volume
// takes POSIX semantics. A read-only attribute, shown by the listing
// (aListedAttributes) or set since, does not stand in the way, except where
// the system takes only the classic form and the file has another name: the
// attribute belongs to the file, whose other name may lie elsewhere, so it is
// left alone and the delete refused (ERROR_ACCESS_DENIED). A file whose
// delete is refused keeps its attributes. 0 when the delete is set, else the
// system's error code.
DWORD DeleteOpenedFile(HANDLE aFile, DWORD aListedAttributes, TDeleteForm& aForm);

// Removes the folder held by aFolder (opened with DELETE) as the handle is
// closed. As with RemoveDirectory, a read-only folder is refused
// (ERROR_ACCESS_DENIED) and keeps its attribute; one that still holds
// something is refused with ERROR_DIR_NOT_EMPTY. 0 when the delete is set.
DWORD DeleteOpenedFolder(HANDLE aFolder, TDeleteForm& aForm);

// Opens aPath (in the "\\?\" form or ordinary) for aAccess, sharing
// everything, a folder when aFolder, when no link stands anywhere on it:
// neither the entry itself nor a folder on its way (the system's own name
// for what was opened must be aPath). Never waits for another program's
// oplock. Null on failure with the system's error code in aError,
// kEntryChangedError when a link stands on the path, kOplockBreakError when
// an oplock stood in the way.
TOwnedKernelHandle OpenWithoutLinks(const std::wstring& aPath, ACCESS_MASK aAccess, bool aFolder, DWORD& aError);

// Deletes aPath, a folder when aFolder, through a handle opened by
// OpenWithoutLinks, as DeleteOpenedFile or DeleteOpenedFolder do; the entry
// goes as the handle closes. 0 when the delete was set, else the system's
// error code.
DWORD DeleteWithoutLinks(const std::wstring& aPath, bool aFolder);
