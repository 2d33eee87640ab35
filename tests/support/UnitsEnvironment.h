// How every layer's test program starts its units: the program's start-up
// list as far as the layer's tests need it, started before the first test and
// shut down in reverse after the last, by the program's own runner.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Units.h"

// Adds aUnits as a global environment of the test program, for a namespace-
// scope constant of the layer's units test. A start-up that raises fails the
// program before any test runs; a shutdown that raises fails it after the last.
testing::Environment* AddUnitsEnvironment(std::vector<TUnit> aUnits);
