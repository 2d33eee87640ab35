// Bounded retries of an operation that something outside the program may hold
// up for a while, such as a file another process still has open. Each caller
// names its limits; the loop that counts and pauses is written once.
#pragma once

#include <windows.h>

#include <functional>

// What one attempt asks of the loop.
enum TAttemptOutcome {
  aoDone,           // finished: no further attempt
  aoRepeat,         // nothing failed, but another attempt follows at once; not counted
  aoFailed,         // failed in a way waiting cannot change: counted, tried again at once
  aoFailedMayPass,  // failed in a way waiting may clear: counted, tried again after the pause
};

struct TRetryLimits {
  int Failures;         // failed attempts after which the loop gives up
  DWORD PauseMs;        // the pause after an aoFailedMayPass
  bool PauseAfterLast;  // whether the failure that ends the loop is paused after as well
};

// Calls aAttempt until it answers aoDone or aLimits.Failures of its answers
// were failures (no call at all for a limit of 0); true when it ended with
// aoDone.
bool Retry(const TRetryLimits& aLimits, const std::function<TAttemptOutcome()>& aAttempt);

// How Retry pauses: the system's Sleep unless a test replaces it.
using TRetryPause = VOID(WINAPI*)(DWORD aMs);
// Test double seam: where Retry takes its pauses (null puts the system's
// Sleep back), so that a test sees which pauses were asked for, and how long,
// without timing them on a machine that may be loaded. Returns the pause it
// replaces.
TRetryPause SetRetryPause(TRetryPause aPause);
