#include "Units.h"

#include <exception>

std::vector<TUnit> JoinUnits(std::initializer_list<std::span<const TUnit>> aParts) {
  std::vector<TUnit> units;
  for (std::span<const TUnit> part : aParts) units.insert(units.end(), part.begin(), part.end());
  return units;
}

TUnitsRun::TUnitsRun(std::span<const TUnit> aUnits) : FUnits(aUnits) {
  try {
    for (const TUnit& unit : FUnits) {
      if (unit.Initialization) unit.Initialization();
      ++FStarted;
    }
  } catch (...) {
    try {
      Shutdown();
    } catch (...) {
      // The start-up's own failure is the one to tell.
    }
    throw;
  }
}

TUnitsRun::~TUnitsRun() {
  try {
    Shutdown();
  } catch (...) {
    // Nobody asked to hear of it; a destructor must not raise.
  }
}

void TUnitsRun::Shutdown() {
  std::exception_ptr failure;
  while (FStarted > 0) {
    const TUnit& unit = FUnits[--FStarted];
    try {
      if (unit.Finalization) unit.Finalization();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}
