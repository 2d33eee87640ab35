#include "Retry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Test double of the pause: the loop's attempts and pauses, in order, as
// letters ('a' an attempt, 'p' a pause), and the length of each pause asked
// for. Nothing waits, so no machine's load changes what a row sees.
std::string GSteps;
std::vector<DWORD> GPausesAskedMs;

VOID WINAPI RecordedPauseDouble(DWORD aMs) {
  GSteps += 'p';
  GPausesAskedMs.push_back(aMs);
}

class TRecordedPauseScope {
public:
  TRecordedPauseScope() {
    GSteps.clear();
    GPausesAskedMs.clear();
    FSaved = SetRetryPause(RecordedPauseDouble);
  }
  ~TRecordedPauseScope() { SetRetryPause(FSaved); }
  TRecordedPauseScope(const TRecordedPauseScope&) = delete;
  TRecordedPauseScope& operator=(const TRecordedPauseScope&) = delete;

private:
  TRetryPause FSaved;
};

}  // namespace

// Each row plays a script of answers (the last one repeats) against limits,
// and reads the order of the attempts and of the pauses the loop asked for.
TEST(Retry, CountsFailuresOnlyAndPausesWhereAsked) {
  struct TCase {
    const char* Name;
    TRetryLimits Limits;
    std::vector<TAttemptOutcome> Script;
    const char* Steps;  // 'a' an attempt, 'p' a pause
    bool Done;
  };
  const TCase cases[] = {
      {"done at once", {3, 1000, false}, {aoDone}, "a", true},
      {"done after two failures", {3, 40, false}, {aoFailedMayPass, aoFailedMayPass, aoDone}, "apapa", true},
      {"repeats are not counted", {2, 70, false}, {aoRepeat, aoRepeat, aoRepeat, aoFailedMayPass}, "aaaapa", false},
      {"no pause after the last failure", {3, 40, false}, {aoFailedMayPass}, "apapa", false},
      {"a pause after the last failure", {3, 25, true}, {aoFailedMayPass}, "apapap", false},
      {"failures waiting cannot clear take no pause", {3, 1000, true}, {aoFailed}, "aaa", false},
      {"both kinds of failure count", {3, 60, false}, {aoFailed, aoFailedMayPass, aoFailed, aoDone}, "aapa", false},
      {"a limit of 0 makes no call", {0, 1000, true}, {aoFailedMayPass}, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordedPauseScope pauses;
    size_t calls = 0;
    const bool done = Retry(c.Limits, [&] {
      GSteps += 'a';
      return c.Script[std::min(calls++, c.Script.size() - 1)];
    });
    EXPECT_EQ(GSteps, c.Steps);
    EXPECT_EQ(done, c.Done);
    for (DWORD asked : GPausesAskedMs) EXPECT_EQ(asked, c.Limits.PauseMs) << "the pause asked for";
  }
}
