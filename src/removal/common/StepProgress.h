// The one channel from the removal's thread to the splash window: the step
// under way and how far a long step has come (a count line and, where the
// amount of work is known, a bar). The removal's thread keeps the latest here
// (a long step's figures at most about ten times a second) and wakes the
// window through its own message queue; the window then reads the latest, so
// that it keeps answering however many files go meanwhile.
#pragma once

#include <functional>
#include <string>

struct TStepProgress {
  std::wstring Text;  // the count line, in the run's language; empty for none
  int Done = 0;       // the bar: Done of Total, Done never above Total
  int Total = 0;      // 0: no bar (a wait whose length nobody knows)
};

// Whether a window watches. A step may skip work done only to be shown (the
// count of a tree before its delete); a quiet run has nobody to show it to.
bool StepProgressWatched();

// Whether a report now would be kept: a window watches and the last one kept
// is 100 ms old. Cheap enough to ask for every entry of a large tree, so that
// a step builds its text only when it will be shown.
bool StepProgressDue();

// Keeps aProgress as the latest and wakes the window, when StepProgressDue
// or aAtOnce (a step's first and last figures, which must not be skipped).
void ReportStepProgress(TStepProgress aProgress, bool aAtOnce = false);

// A step has begun, named aName in the run's language: it becomes the latest
// step, its progress starts empty, and the window is woken at once.
void ReportStepBegun(std::wstring aName);

// The latest step's name and progress, for the window's thread.
std::wstring LatestStepName();
TStepProgress LatestStepProgress();

// "48,210": aValue with its digits grouped by the run language's separator.
std::wstring GroupedNumber(long long aValue);

// Hands every kept report to aWake while it exists, on the reporting thread;
// aWake only posts to the window, which then reads the latest. Set before the
// removal's thread starts and cleared after that thread has ended.
class TStepProgressWatcher {
public:
  explicit TStepProgressWatcher(std::function<void()> aWake);
  ~TStepProgressWatcher();
  TStepProgressWatcher(const TStepProgressWatcher&) = delete;
  TStepProgressWatcher& operator=(const TStepProgressWatcher&) = delete;
};
