// Start-up and shutdown of the program's units, as one explicit list: each
// unit's start-up runs once in list order, its shutdown in reverse order.
#pragma once

#include <span>

struct TUnit {
  const char* Name;
  void (*Initialization)();  // may be null
  void (*Finalization)();    // may be null
};

class TUnitsRun {
public:
  // Runs every start-up in order. When one raises, the units already started
  // are shut down in reverse order and the failure goes on (a failure of
  // their shutdown is then dropped).
  explicit TUnitsRun(std::span<const TUnit> aUnits);
  // Shuts down what is still started, dropping any failure: call Shutdown
  // first to hear of one.
  ~TUnitsRun();
  TUnitsRun(const TUnitsRun&) = delete;
  TUnitsRun& operator=(const TUnitsRun&) = delete;

  // Shuts the started units down in reverse order. Every unit's shutdown
  // runs, also after one raised; the first failure is raised after the last.
  void Shutdown();

private:
  std::span<const TUnit> FUnits;
  size_t FStarted = 0;
};
