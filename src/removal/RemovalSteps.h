// The steps of a removal as the people and tools watching it see them: each
// step, as it begins, is written to the log and handed to whoever listens
// (the splash window's thread, which names it under the heading).
#pragma once

#include <functional>
#include <string>

enum TRemovalStep { rsStopServices, rsDeleteFiles, rsRemoveFolder, rsRemoveEntry };

// The step's name in the current language.
std::wstring RemovalStepText(TRemovalStep aStep);

// Called by the removal as each step begins, on whatever thread it runs.
void ReportRemovalStep(TRemovalStep aStep);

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
