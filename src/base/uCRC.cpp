/*
 * Works out each byte value's entry bit by bit, lowest bit first, overwriting the zeroed table.
 */
#include "uCRC.h"

std::array<uint64_t, 256> CRC64Table{};

namespace {
// ECMA-182, bit-reversed for the reflected form.
constexpr uint64_t kCRC64Polynomial = 0xC96C5795D7870F42ull;
}  // namespace

void uCRC_Initialization() {
  for (uint64_t i = 0; i < CRC64Table.size(); ++i) {
    uint64_t value = i;
    // Index 128 reaches 1 after seven plain shifts; the eighth step leaves the polynomial itself.
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ kCRC64Polynomial : value >> 1;
    CRC64Table[i] = value;
  }
}
