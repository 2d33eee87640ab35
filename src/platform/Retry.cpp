#include "Retry.h"

bool Retry(const TRetryLimits& aLimits, const std::function<TAttemptOutcome()>& aAttempt) {
  if (aLimits.Failures <= 0) return false;
  for (int failures = 0;;) {
    const TAttemptOutcome outcome = aAttempt();
    if (outcome == aoDone) return true;
    if (outcome == aoRepeat) continue;
    const bool last = ++failures >= aLimits.Failures;
    if (outcome == aoFailedMayPass && (!last || aLimits.PauseAfterLast)) Sleep(aLimits.PauseMs);
    if (last) return false;
  }
}
