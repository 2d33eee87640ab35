// What a removal that ran to its end leaves for the next restart. The entry
// turns it into the exit code; everything in it can be logged as it stands.
#pragma once

#include <string>
#include <vector>

struct TRemovalOutcome {
  // Services deleted that the manager still lists because some other program
  // holds them open; the manager drops them at the next restart.
  std::vector<std::wstring> ServicesDeletedAtRestart;

  // Whether only a restart finishes the removal.
  bool RestartRequired() const { return !ServicesDeletedAtRestart.empty(); }
};
