/*
 * Checks single entries of the table, then a whole checksum made with it. Neither test fills the
 * table, so uCRC_Initialization must have run before.
 */
#include <gtest/gtest.h>

#include <string>

#include "uCRC.h"

TEST(CRC64Table, HoldsTheReflectedEcma182Entries) {
  struct TCase {
    int Index;
    uint64_t Entry;
  };
  const TCase cases[] = {
      {0, 0},
      {1, 0xB32E4CBE03A75F6Full},
      {128, 0xC96C5795D7870F42ull},
  };
  for (const TCase& c : cases) EXPECT_EQ(CRC64Table[c.Index], c.Entry) << c.Index;
}

TEST(CRC64Table, GivesTheStandardCheckValue) {
  // CRC-64/XZ of "123456789" is 0x995DC9BBDF1939FA: the table is the one every implementation shares.
  uint64_t crc = ~0ull;
  // The low byte of the register picks the entry.
  for (char c : std::string("123456789")) crc = CRC64Table[(crc ^ static_cast<uint8_t>(c)) & 0xFF] ^ (crc >> 8);
  EXPECT_EQ(~crc, 0x995DC9BBDF1939FAull);
}
