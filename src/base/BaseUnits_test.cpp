// The base library's tests run with its units started as the program starts
// them, in the program's order, and shut down in reverse when the tests end.
// The language unit, which the program starts between the platform's part and
// this one, belongs to a layer above (see ProgramUnits).
#include "BaseUnits.h"
#include "PlatformUnits.h"
#include "UnitsEnvironment.h"

namespace {

testing::Environment* const GUnits = AddUnitsEnvironment(JoinUnits({PlatformUnits(), BaseUnits()}));

}  // namespace
