// The language layer's part of the program's start-up list.
#pragma once

#include <span>

#include "Units.h"

std::span<const TUnit> LanguageUnits();
