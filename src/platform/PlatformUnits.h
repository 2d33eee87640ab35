// The platform's part of the program's start-up list: registers its
// translatable texts.
#pragma once

#include <span>

#include "Units.h"

std::span<const TUnit> PlatformUnits();

void SysUtils_Initialization();
