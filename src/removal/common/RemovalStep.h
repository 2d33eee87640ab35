// A step of the removal: what it does, the name it is shown and logged by as
// it begins, and its part of the check that nothing of the product remains.
// Each step lives in a file of its own (steps/), with its log lines; the
// removal (Removal.cpp) runs them in the one order it writes down.
#pragma once

#include <string>
#include <vector>

#include "ResourceStrings.h"
#include "common/PrivateFolder.h"
#include "common/Product.h"
#include "common/RemovalOutcome.h"

// What every step works on: the product as found at the start, the run's
// private folder, and what the run leaves for the restart so far.
struct TRemovalRun {
  const TProduct& Product;
  TPrivateFolder& PrivateFolder;
  TRemovalOutcome& Outcome;
};

struct TRemovalStep {
  // Reported as the step begins (the log, the splash window's step line);
  // null for a step that goes on under the name of the one before it.
  const TResourceString* Name;
  // Does the step's work and returns what it did, in the log's English, for
  // the step's end line ("2 of 2 services found, stopped and deleted");
  // empty for nothing to add. Raises when its part cannot be taken off.
  std::wstring (*Run)(TRemovalRun& aRun);
  // Adds a line, in the run's language, for each part of the step's that is
  // still on the machine; what aOutcome leaves to the restart does not count,
  // nor do the entries of aKeep (the uninstaller's own parts, which the run
  // takes last) and the folders that hold them. Null for a step whose parts
  // another step's check covers.
  void (*Remains)(const TProduct& aProduct, const TRemovalOutcome& aOutcome, const std::vector<std::wstring>& aKeep,
                  std::vector<std::wstring>& aParts);
};

// A step from its beginning to its end: reported as it begins (its name to
// the log and to the window, the previous step's progress cleared), and, as
// it ends, one log line with what it did (SetDone) and the time it took, or
// that it failed after that time.
class TRemovalStepRun {
public:
  explicit TRemovalStepRun(const TResourceString& aName);
  ~TRemovalStepRun();
  TRemovalStepRun(const TRemovalStepRun&) = delete;
  TRemovalStepRun& operator=(const TRemovalStepRun&) = delete;

  void SetDone(std::wstring aWhat) { FDone = std::move(aWhat); }

private:
  const TResourceString& FName;
  unsigned long long FStartMs;
  int FUncaught;
  std::wstring FDone;
};

// "48.213 s": a step's time for the log.
std::wstring StepTimeText(unsigned long long aMilliseconds);
