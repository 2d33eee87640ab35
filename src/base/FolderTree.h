// Copying, moving or deleting a whole folder tree in one call: each file is
// acted on as its folder's listing delivers it, and after a move or a delete
// a second walk removes the emptied folders from the bottom up. Nothing is
// collected, so the memory a run takes does not grow with the tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FolderEntries.h"
#include "ResourceStrings.h"

// What ProcessFolderTree does with each file; any other value does nothing.
enum TFolderTreeAction : uint8_t {
  ftaCopy = 0,    // copy each file to the same relative place under the target
  ftaMove = 1,    // copy each file, delete the source once its copy is made, remove emptied folders
  ftaDelete = 2,  // delete each file, then remove emptied folders
};

// Called once per file before it is copied, with both full paths. AContinue
// comes in true; setting it to false skips that file (a move then leaves the
// source file where it is). Bind an object's method with a capturing lambda.
using TBeforeFileCopyEvent =
    std::function<void(const std::wstring& ASource, const std::wstring& ATarget, bool& AContinue)>;

// A test seam: called with a folder's path (in the caller's form, ending in
// "\") each time a batch of its entries has been listed, before any of them
// is acted on, so that a test can change the tree in that moment.
using TFolderListedHook = std::function<void(const std::wstring& aFolder)>;

// What a move or a delete removed, and what it left with the system's reason,
// for a caller that reports it. A folder left because something stays inside
// it is listed too, with the system's "not empty".
struct TFolderTreeOutcome {
  struct TLeft {
    std::wstring Path;
    uint32_t Error;  // the system's error code of the failed deletion
  };
  int FilesDeleted = 0;
  int FoldersRemoved = 0;
  // Listed, and gone when the walk came to delete them (IsEntryGone): someone
  // else deleted them in between. Neither deleted by this run nor left.
  int FilesGone = 0;
  int FoldersGone = 0;
  std::vector<TLeft> Left;  // the files first, then the folders, in the order tried
  // Called with this outcome after each file or folder is tried, whether it
  // went, stayed or was gone, on the thread that runs the walk: a caller's progress.
  // It must not change the outcome, and is paid for every entry, so it
  // should only compare a clock now and then.
  std::function<void(const TFolderTreeOutcome&)> OnTried;
};

// Processes every file of ASource whose name matches AMask (the mask also
// picks the subfolders searched) with AAction. The mask is read as the
// system's file search reads it (MatchesMask in FolderEntries.h), on every
// file system alike; an empty mask matches nothing. ARecursive false keeps
// to the files directly in ASource; the emptied-folder removal after a move
// or a delete always covers the whole tree, ASource itself last. ASource may
// be a drive's root ("D:\"), which itself stays. AClearReadOnly clears the
// read-only attribute of each target file before and after its copy. ATarget
// is not used by ftaDelete.
//
// A read-only file is deleted all the same; a folder is removed as the
// system's folder removal takes it, so a read-only one stays with its
// attribute. Where the volume takes it, a file is deleted with POSIX
// semantics: its name goes at once, even while another program (an
// indexer, a scanner) holds it open with delete sharing, so that its folder
// can go too.
//
// Each folder is listed through its handle, and each entry is opened relative
// to the folder it was listed in and acted on through its own handle. Folder
// entries that are reparse points (junctions, mount points, directory links)
// are never entered: a move or a delete removes the link like an empty folder
// where the system opens the link itself, and leaves what it points at
// alone. An entry that is no longer the one listed (a folder swapped for a
// link since) is neither entered nor deleted. ASource itself is taken as
// given: a link there is followed to list what it leads to, and the link
// itself, not the folder it leads to, is what a move or a delete removes
// last. No open waits for another program's opportunistic lock: such a file
// stays, with ERROR_OPLOCK_BREAK_IN_PROGRESS, for a later try.
//
// A target inside the source tree is never entered, however it is spelt: it
// is known by volume and file identity, so copies made there are not
// processed again. Files that appear during the run are processed when their
// folder's listing shows them, each at most once.
//
// Others may delete in the tree while it runs. A listed entry that is gone
// when a move or a delete opens it (IsEntryGone) is what the run wants: it is
// counted apart, as FilesGone or FoldersGone, and the walk goes on. A copy
// passes over a source file that vanished after the listing as over any
// failed copy (nothing is made, nothing raised), and does not enter a source
// folder that vanished.
//
// Raises EOSError only when a listed file that a move or a delete reaches
// can be opened neither as itself nor found gone, held or changed (no path
// names it: a name the system refuses). Its message names the file below
// the folder as the caller gave it, written as a person writes a path
// (without a "\\?\" prefix), and gives the system's reason. The run stops
// there and no folder is removed. Every other failure (a copy, a folder that
// cannot be made, a file or folder that cannot be removed) is passed over. A
// missing ASource does nothing, and so does an empty one. AOutcome, when
// given, receives what was deleted, what was gone and what was left.
void ProcessFolderTree(const std::wstring& ASource, const std::wstring& ATarget, const std::wstring& AMask,
                       TFolderTreeAction AAction, bool ARecursive, bool AClearReadOnly,
                       const TBeforeFileCopyEvent& AOnBeforeCopy, TFolderTreeOutcome* AOutcome = nullptr,
                       const TFolderListedHook* AOnListed = nullptr);

// Hands aVisit every entry below aFolder (files and folders, hidden and system
// ones included, "." and ".." left out) with its full path and attributes:
// depth first, each folder before what it holds, in the order the file system
// delivers them. Folders that are reparse points are handed over but never
// entered, as ProcessFolderTree never enters them. aFolder is taken in the
// long path form, so every name below it is reached; the paths handed over
// are in that form too.
void VisitFolderTree(const std::wstring& aFolder,
                     const std::function<void(const std::wstring& aPath, unsigned long aAttributes)>& aVisit);

// What WalkFolderTree hands over for each entry: its full path (aRoot's path
// and the names below it), the handle of the folder that listed it, and the
// listing itself. aEntered is the entry's own handle for a folder that the
// walk enters next (opened with the listing's rights and aFolderAccess),
// null for a file, a link and a folder that could not be opened.
using TWalkVisit = std::function<void(const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry,
                                      HANDLE aEntered)>;
// A folder the walk entered, once everything in it was handed over and its
// own handle closed: its path (no trailing "\"), its parent's handle and its
// listing there.
using TWalkLeave = std::function<void(const std::wstring& aPath, HANDLE aFolder, const TListedEntry& aEntry)>;

// Walks the folder held by aRoot (opened with FILE_LIST_DIRECTORY), whose
// path is aRootPath (ending in "\"), as VisitFolderTree does, for a caller
// that acts on each entry through the folder it was listed in rather than by
// its path. Folders that are links are handed over and never entered; each
// folder entered is checked to be the one listed.
void WalkFolderTree(HANDLE aRoot, const std::wstring& aRootPath, ACCESS_MASK aFolderAccess, const TWalkVisit& aVisit,
                    const TWalkLeave& aLeave);

// "The file %s is listed in its folder but cannot be opened to be deleted.":
// what stops a move or a delete, followed by the system's reason.
extern TResourceString s_err_ListedFileNotOpened;

// Registers the unit's messages.
void FolderTree_Initialization();
