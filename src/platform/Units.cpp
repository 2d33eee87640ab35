#include "Units.h"

TUnitsRun::TUnitsRun(std::span<const TUnit> aUnits) : FUnits(aUnits) {
  try {
    for (const TUnit& unit : FUnits) {
      if (unit.Initialization) unit.Initialization();
      ++FStarted;
    }
  } catch (...) {
    Finalize();
    throw;
  }
}

TUnitsRun::~TUnitsRun() { Finalize(); }

void TUnitsRun::Finalize() {
  while (FStarted > 0) {
    const TUnit& unit = FUnits[--FStarted];
    if (unit.Finalization) unit.Finalization();
  }
}
