// The log's own texts that do not need a run of the program (the log of a
// real run is read in Unattended_test.cpp).
#include "common/RunLog.h"

#include <gtest/gtest.h>

#include "SysUtils.h"

TEST(RemovalLog, TheStartTimeHasTheFullDateAndTheOffsetFromUtcInHoursAndMinutes) {
  const struct {
    SYSTEMTIME Local;
    int OffsetMinutes;
    const wchar_t* Text;
  } cases[] = {
      {{2026, 12, 2, 15, 13, 5, 12, 999}, 180, L"2026-12-15 13:05:12 +03:00"},  // milliseconds are dropped
      {{2027, 1, 5, 1, 0, 0, 0, 0}, 0, L"2027-01-01 00:00:00 +00:00"},
      {{2026, 3, 0, 8, 23, 59, 59, 0}, -150, L"2026-03-08 23:59:59 -02:30"},  // half an hour behind
      {{2026, 7, 3, 9, 7, 8, 9, 0}, 345, L"2026-07-09 07:08:09 +05:45"},
      {{2026, 6, 1, 30, 12, 0, 0, 0}, -720, L"2026-06-30 12:00:00 -12:00"},
      {{2026, 6, 1, 30, 12, 0, 0, 0}, 840, L"2026-06-30 12:00:00 +14:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeWithOffsetText(c.Local, c.OffsetMinutes), c.Text);
}

// Now, as the test reads the clock and the zone itself.
TEST(RemovalLog, NowIsTheLocalTimeWithTheZonesCurrentOffset) {
  TIME_ZONE_INFORMATION zone;
  const DWORD which = GetTimeZoneInformation(&zone);
  const LONG bias = zone.Bias + (which == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  const std::wstring now = NowWithOffsetText();
  GetLocalTime(&after);
  // A second's turn between the readings is allowed for.
  EXPECT_TRUE(now == DateTimeWithOffsetText(before, -bias) || now == DateTimeWithOffsetText(after, -bias))
      << ToNarrow(now);
}
