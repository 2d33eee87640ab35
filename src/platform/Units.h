// Start-up and shutdown of the program's units, as one explicit list: each
// unit's start-up runs once in list order, its shutdown in reverse order.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

struct TUnit {
  const char* Name;
  void (*Initialization)();  // may be null
  void (*Finalization)();    // may be null
};

// The parts of the list that the layers own, one after another in the order
// given: the program joins every layer's part, a layer's tests the parts of
// their own layer and of those below.
std::vector<TUnit> JoinUnits(std::initializer_list<std::span<const TUnit>> aParts);

class TUnitsRun {
public:
  // Runs every start-up in order. When one raises, the units already started
  // are shut down in reverse order and the failure goes on (a failure of
  // their shutdown is then dropped).
  explicit TUnitsRun(std::span<const TUnit> aUnits);
  // The run keeps a view of the list, which must outlive it: not a temporary.
  explicit TUnitsRun(std::vector<TUnit>&&) = delete;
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
