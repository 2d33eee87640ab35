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
  // are shut down in reverse order and the failure goes on.
  explicit TUnitsRun(std::span<const TUnit> aUnits);
  ~TUnitsRun();
  TUnitsRun(const TUnitsRun&) = delete;
  TUnitsRun& operator=(const TUnitsRun&) = delete;

private:
  void Finalize();
  std::span<const TUnit> FUnits;
  size_t FStarted = 0;
};
