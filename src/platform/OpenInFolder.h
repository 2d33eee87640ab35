// Opening an entry of a folder that is already held open, by its name in that
// folder, without following a link that stands in its place, and telling
// whether what was opened is that folder's plain entry of that name. A path
// is looked up again at every use, and whoever may rename things on it may
// make it lead elsewhere between two uses; a held folder cannot be swapped.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "Handles.h"

// What to do when the entry is missing (FILE_OPEN: fail; FILE_OPEN_IF: create
// it; FILE_CREATE: create it, failing when it exists).
enum TOpenDisposition : ULONG { odOpen = 1, odCreate = 2, odOpenIf = 3 };

// The longest name (or, with no folder, path) the system's open takes, in
// characters.
inline constexpr size_t kLongestName = 32767;

// Opens aName in aFolder (a folder handle) for aAccess with aShare; a folder
// when aDirectory, a file otherwise (an entry of the other kind fails). A
// link in its place is opened itself where the system can. An entry that the
// call creates gets aSecurity (null: what the folder passes on) in the same
// step. Null on failure, with the system's error code in aError; a name
// longer than kLongestName is refused with ERROR_FILENAME_EXCED_RANGE.
TOwnedKernelHandle OpenInFolder(HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess, DWORD aShare,
                                TOpenDisposition aDisposition, bool aDirectory, DWORD& aError,
                                PSECURITY_DESCRIPTOR aSecurity = nullptr);
// The same, except that it never waits for another program to give up an
// opportunistic lock on the entry: where the system would hold the open until
// the lock's owner lets go (for as long as it pleases), it fails at once with
// kErrorOplockBreakInProgress, as an entry that another program holds.
inline constexpr DWORD kErrorOplockBreakInProgress = 742;  // ERROR_OPLOCK_BREAK_IN_PROGRESS
TOwnedKernelHandle OpenInFolderWithoutWaiting(HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess,
                                              DWORD aShare, TOpenDisposition aDisposition, bool aDirectory,
                                              DWORD& aError, PSECURITY_DESCRIPTOR aSecurity = nullptr);

// The path by which the system knows the open object, without the "\\?\"
// prefix; empty when it cannot tell.
std::wstring FinalPathOf(HANDLE aHandle);

// Whether the system names aEntry, opened by OpenInFolder, as aName in
// aFolder. Under Wine, which opens what a link points at, a link in aName's
// place fails this.
bool IsNamedInFolder(HANDLE aFolder, HANDLE aEntry, std::wstring_view aName);

// Whether aEntry, opened by OpenInFolder, is the plain entry aName of aFolder:
// no link of any kind and the only name of its file. Windows opens a link
// itself and shows its reparse tag; Wine opens what a link points at, and
// the path it then reports is the target's, not aName in aFolder.
bool IsPlainEntry(HANDLE aFolder, HANDLE aEntry, std::wstring_view aName);
