// The language layer's tests run with the platform's part of the start-up
// list started; the layer needs nothing of the base library started. The
// language unit itself is left to the tests, which start it and shut it down
// around each case, each under the conditions it looks at (a language folder
// or none, a settings file, a hook already set).
#include "PlatformUnits.h"
#include "UnitsEnvironment.h"

namespace {

testing::Environment* const GUnits = AddUnitsEnvironment(JoinUnits({PlatformUnits()}));

}  // namespace
