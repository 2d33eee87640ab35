/*
 * Counts failed attempts against a limit and pauses through an atomic function pointer that tests
 * can swap.
 */
#include "Retry.h"

#include <atomic>

namespace {

std::atomic<TRetryPause> GPause{Sleep};

}  // namespace

bool Retry(const TRetryLimits& aLimits, const std::function<TAttemptOutcome()>& aAttempt) {
  if (aLimits.Failures <= 0) return false;
  for (int failures = 0;;) {
    const TAttemptOutcome outcome = aAttempt();
    if (outcome == aoDone) return true;
    if (outcome == aoRepeat) continue;
    // With Failures at 3 the third failure sets last, giving two pauses, or three with
    // PauseAfterLast.
    const bool last = ++failures >= aLimits.Failures;
    if (outcome == aoFailedMayPass && (!last || aLimits.PauseAfterLast)) GPause.load()(aLimits.PauseMs);
    if (last) return false;
  }
}

TRetryPause SetRetryPause(TRetryPause aPause) { return GPause.exchange(aPause ? aPause : Sleep); }
