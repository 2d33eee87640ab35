// The base library's part of the program's start-up list, in the order its
// units need one another.
#pragma once

#include <span>

#include "Units.h"

std::span<const TUnit> BaseUnits();
