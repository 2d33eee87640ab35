/*
 * Hands out a static one-entry table: uSetup's start-up, without a finalizer.
 */
#include "SetupUnits.h"

#include "uSetup.h"

std::span<const TUnit> SetupUnits() {
  static const TUnit units[] = {
      {"uSetup", uSetup_Initialization, nullptr},
  };
  return units;
}
