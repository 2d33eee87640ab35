// The steps of a removal as the people and tools watching it see them: each
// step, as it begins, is written to the log and handed to whoever listens
// (the splash window's thread, which names it under the heading).
#pragma once

#include <functional>
#include <string>

enum TRemovalStep { rsStopServices, rsDeleteFiles, rsRemoveFolder, rsRemoveEntry };

// The step's name in the current language.
std::wstring RemovalStepText(TRemovalStep aStep);

// Called by the removal as each step begins, on whatever thread it runs. The
// previous step's progress figures are cleared (RemovalProgress.h).
void ReportRemovalStep(TRemovalStep aStep);

// A step from its beginning to its end: reported as it begins, and, as it
// ends, one log line with what it did (SetDone) and the time it took, or that
// it failed after that time.
class TRemovalStepRun {
public:
  explicit TRemovalStepRun(TRemovalStep aStep);
  ~TRemovalStepRun();
  TRemovalStepRun(const TRemovalStepRun&) = delete;
  TRemovalStepRun& operator=(const TRemovalStepRun&) = delete;

  // What the step did, in the log's English: "2 services stopped and deleted".
  void SetDone(std::wstring aWhat) { FDone = std::move(aWhat); }

private:
  TRemovalStep FStep;
  unsigned long long FStartMs;
  int FUncaught;
  std::wstring FDone;
};

// "48.213 s": a step's time for the log.
std::wstring StepTimeText(unsigned long long aMilliseconds);

// Hands every step reported while it exists to aListener, on the reporting
// thread. One listener at a time; it is set before the removal's thread
// starts and cleared after that thread has ended, so neither needs a lock.
class TRemovalStepListener {
public:
  explicit TRemovalStepListener(std::function<void(TRemovalStep)> aListener);
  ~TRemovalStepListener();
  TRemovalStepListener(const TRemovalStepListener&) = delete;
  TRemovalStepListener& operator=(const TRemovalStepListener&) = delete;
};
