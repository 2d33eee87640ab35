// The lookup table of the reflected CRC-64 with the ECMA-182 polynomial (the
// table of CRC-64/XZ), filled once at start-up before any other thread runs.
#pragma once

#include <array>
#include <cstdint>

extern std::array<uint64_t, 256> CRC64Table;

void uCRC_Initialization();
