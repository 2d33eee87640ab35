#include "run/ProgramUnits.h"

#include "BaseUnits.h"
#include "LanguageUnits.h"
#include "PlatformUnits.h"
#include "SetupUnits.h"
#include "window/fmSetupComplite.h"
#include "window/frmSetupLogo.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"

std::span<const TUnit> RemovalUnits() {
  static const TUnit units[] = {
      {"uSetupFunc", uSetupFunc_Initialization, nullptr},
      {"frmSetupLogo", frmSetupLogo_Initialization, nullptr},
      {"fmSetupComplite", fmSetupComplite_Initialization, nullptr},
      {"uRemovalRun", uRemovalRun_Initialization, nullptr},
  };
  return units;
}

// The language unit starts right after the platform's texts, before the base
// library although its layer is above it: it must be running before every
// unit that registers texts, so that the generated language file has the
// dialog texts first and then every unit's messages in start-up order, and it
// shuts down after them all. The layers' parts are therefore not stacked
// bottom to top, and a layer that does not link the language layer (the base
// library, the setup toolkit) runs this list in its tests with that part left
// out; the order of what remains is the program's.
std::span<const TUnit> ProgramUnits() {
  static const std::vector<TUnit> units =
      JoinUnits({PlatformUnits(), LanguageUnits(), BaseUnits(), SetupUnits(), RemovalUnits()});
  return units;
}
