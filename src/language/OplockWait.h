// The language layer's opens that another program can hold up with an
// opportunistic lock (an indexer, a scanner): the settings folder and file,
// and the language files. None of them waits inside the system, where the
// lock's holder may take as long as it pleases: each is made with the option
// that completes at once (OpenInFolderWithoutWaiting), and the system then
// asks the holder to let go. Whether the caller waits for that, and how long,
// is TOplockWait's.
#pragma once

#include <windows.h>

#include <string_view>

#include "Handles.h"
#include "OpenInFolder.h"
#include "Retry.h"

// With owBounded (the installer's calls, which a brief lock must not fail)
// an open that meets a lock is tried again until the holder has let go,
// within kOplockWait; with owNever (a removal's run, which waits on no other
// program) the entry counts as held at once.
enum TOplockWait { owBounded, owNever };
// A holder that answers the request lets go within moments; one that keeps
// its lock for 5 s holds the file. A call waits so at most once: after a
// wait that ran out, its later opens are tried once each.
inline constexpr TRetryLimits kOplockWait{50, 100, false};

// Opens as OpenInFolderWithoutWaiting does, through the opener below, as
// often as aWait allows while a lock stands in the way; a wait that ran out
// turns aWait to owNever. Fails with kErrorOplockBreakInProgress when the
// lock still stands.
TOwnedKernelHandle OpenAsWaitSays(TOplockWait& aWait, HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess,
                                  DWORD aShare, TOpenDisposition aDisposition, bool aDirectory, DWORD& aError);

// Test double seam. Wine has no opportunistic locks: tests stand in a lock's
// holder for the one open that every open above goes through,
// OpenInFolderWithoutWaiting itself unless replaced (null puts it back).
// Returns the opener it replaces.
using TOplockOpener = TOwnedKernelHandle (*)(HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess,
                                             DWORD aShare, TOpenDisposition aDisposition, bool aDirectory,
                                             DWORD& aError, PSECURITY_DESCRIPTOR aSecurity);
TOplockOpener SetOplockOpener(TOplockOpener aOpener);
