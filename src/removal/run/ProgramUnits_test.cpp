// The removal's tests need only the platform's part of the program's start-up
// list started before them. The rest is left to the tests that look at it,
// each under its own conditions: the language unit and the forms' units in the
// windows' cases, the whole list where the generated file is compared with
// what the program registers.
#include "PlatformUnits.h"
#include "UnitsEnvironment.h"

namespace {

testing::Environment* const GUnits = AddUnitsEnvironment(JoinUnits({PlatformUnits()}));

}  // namespace
