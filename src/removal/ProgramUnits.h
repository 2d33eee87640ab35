// The program's units in start-up order; shutdown runs the list backwards.
#pragma once

#include <span>

#include "Units.h"

std::span<const TUnit> ProgramUnits();
