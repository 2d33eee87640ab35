#include "Retry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Each row plays a script of answers (the last one repeats) against limits,
// and counts the calls the loop makes and the pauses it takes.
TEST(Retry, CountsFailuresOnlyAndPausesWhereAsked) {
  struct TCase {
    const char* Name;
    TRetryLimits Limits;
    std::vector<TAttemptOutcome> Script;
    int Calls;
    bool Done;
    int Pauses;
  };
  const TCase cases[] = {
      {"done at once", {3, 1000, false}, {aoDone}, 1, true, 0},
      {"done after two failures", {3, 40, false}, {aoFailedMayPass, aoFailedMayPass, aoDone}, 3, true, 2},
      {"repeats are not counted", {2, 40, false}, {aoRepeat, aoRepeat, aoRepeat, aoFailedMayPass}, 5, false, 1},
      {"no pause after the last failure", {3, 40, false}, {aoFailedMayPass}, 3, false, 2},
      {"a pause after the last failure", {3, 40, true}, {aoFailedMayPass}, 3, false, 3},
      {"failures waiting cannot clear take no pause", {3, 1000, true}, {aoFailed}, 3, false, 0},
      {"a limit of 0 makes no call", {0, 1000, true}, {aoFailedMayPass}, 0, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int calls = 0;
    const ULONGLONG start = GetTickCount64();
    const bool done = Retry(c.Limits, [&] {
      const size_t at = static_cast<size_t>(calls++);
      return c.Script[std::min(at, c.Script.size() - 1)];
    });
    const ULONGLONG taken = GetTickCount64() - start;
    EXPECT_EQ(calls, c.Calls);
    EXPECT_EQ(done, c.Done);
    // Only a floor: a loaded machine may take longer, never shorter. The
    // tick count steps in about 16 ms, hence the margin.
    EXPECT_GE(taken + 16, static_cast<ULONGLONG>(c.Pauses) * c.Limits.PauseMs);
    if (c.Pauses == 0) {
      EXPECT_LT(taken, c.Limits.PauseMs) << "no pause";
    }
  }
}
