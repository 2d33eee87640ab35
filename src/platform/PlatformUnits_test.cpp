// The platform's tests run with its own part of the start-up list started.
#include "PlatformUnits.h"
#include "UnitsEnvironment.h"

namespace {

testing::Environment* const GUnits = AddUnitsEnvironment(JoinUnits({PlatformUnits()}));

}  // namespace
