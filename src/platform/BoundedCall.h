// A call on an open file that may wait for another program for as long as
// that program pleases, run within a time limit. Opening a file never waits
// on an opportunistic lock (OpenInFolderWithoutWaiting), but a call made
// through the handle afterwards may still break one that was granted since,
// and the system then holds the call until the lock's owner lets go: setting
// the delete disposition, a rename. Anyone who may read a file of the tree
// can ask for such a lock, and the run, with the product's services already
// deleted, must not wait on them.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "OpenInFolder.h"

// What a bounded call reports when its limit passed: the entry counts as held
// by another program, as an open that met the lock would have found it.
inline constexpr DWORD kBoundedCallHeldError = kErrorOplockBreakInProgress;

// How long a call may wait: far beyond what a file system needs for a rename
// or a disposition, well below what an owner that never answers would cost.
inline constexpr DWORD kBoundedCallLimitMs = 5000;

// Runs aCall on the process's worker thread and returns its result (a system
// error code, 0 for success); calls from several threads take turns. When
// aLimitMs passes first,
// the worker's synchronous I/O is cancelled and kBoundedCallHeldError is
// returned; the call is then abandoned, and a worker that still does not
// come back is left to end on its own, the next call getting a fresh one.
// Where no worker thread can be started, aCall is not run at all and
// kBoundedCallHeldError is returned.
//
// aCall must own what it uses but for a handle its caller keeps open: it may
// outlive the call to this function. A call that had not yet started when the
// limit passed never runs, so its handle is never used after the return.
DWORD CallWithinLimit(const std::function<DWORD()>& aCall, DWORD aLimitMs = kBoundedCallLimitMs);

// Test double seam (Wine has no oplocks): aStandIn, when set, runs on the
// worker before every bounded call, standing for a call that the system holds
// up (a test makes it wait on something it controls). aLimitMs, when given,
// replaces every caller's limit; without it each call keeps its own, so that
// the default limit itself can be tried. Unset with an empty function.
// Returns nothing; the seam is the process's, for tests that hold it for
// their own length.
void SetBoundedCallStandIn(std::function<void()> aStandIn, std::optional<DWORD> aLimitMs = std::nullopt);
