// The program's units in start-up order; shutdown runs the list backwards.
#pragma once

#include <span>

#include "Units.h"

// The removal's own part: its messages and its two forms' classes.
std::span<const TUnit> RemovalUnits();

// Every layer's part, joined in the program's order.
std::span<const TUnit> ProgramUnits();
