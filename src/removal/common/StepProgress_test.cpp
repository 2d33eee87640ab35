// What the removal keeps for the splash window between the worker's reports
// and the window's looks, without a window: the throttle, the wake-up, the
// numbers' digit groups and the steps' times.
#include "common/StepProgress.h"

#include <gtest/gtest.h>

#include "common/RemovalStep.h"
#include "common/uRemovalRun.h"

TEST(RemovalProgress, NumbersAreGroupedByThreesWithTheLanguagesSeparator) {
  const std::wstring s = rs_setup_DigitGroupSeparator.str();  // a no-break space in Russian, "," in English
  ASSERT_FALSE(s.empty());
  const struct {
    long long Value;
    std::wstring Text;
  } cases[] = {
      {0, L"0"},
      {999, L"999"},
      {1000, L"1" + s + L"000"},
      {48210, L"48" + s + L"210"},
      {200060, L"200" + s + L"060"},
      {1234567, L"1" + s + L"234" + s + L"567"},
      {-4321, L"-4" + s + L"321"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.Value), c.Text) << c.Value;
}

TEST(RemovalProgress, WithoutAWindowNothingIsKeptAndNothingIsDue) {
  ReportStepProgress({L"Удаление файлов: 1 из 2", 1, 2}, true);
  EXPECT_FALSE(StepProgressWatched());
  EXPECT_FALSE(StepProgressDue());
  EXPECT_EQ(LatestStepProgress().Text, L"");
}

// At most one report in 100 ms reaches the window, except the ones that
// must; each kept one wakes it once, and a new step clears the figures.
TEST(RemovalProgress, ReportsAreKeptAtMostTenTimesASecondAndEachKeptOneWakesTheWindow) {
  int wakes = 0;
  {
    TStepProgressWatcher watcher([&] { ++wakes; });
    EXPECT_TRUE(StepProgressWatched());
    EXPECT_TRUE(StepProgressDue()) << "the first report is due at once";
    ReportStepProgress({L"first", 1, 10});
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(StepProgressDue());
    ReportStepProgress({L"too soon", 2, 10});
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(LatestStepProgress().Text, L"first");
    ReportStepProgress({L"a step's last figures", 10, 10}, true);
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(LatestStepProgress().Done, 10);
    Sleep(120);
    EXPECT_TRUE(StepProgressDue());
    ReportStepProgress({L"later", 3, 10});
    EXPECT_EQ(wakes, 3);
    ReportStepBegun(L"the next step");
    EXPECT_EQ(wakes, 4) << "a step wakes the window at once";
    EXPECT_EQ(LatestStepName(), L"the next step");
    EXPECT_EQ(LatestStepProgress().Text, L"") << "a new step starts without the last one's figures";
    EXPECT_EQ(LatestStepProgress().Total, 0);
  }
  EXPECT_FALSE(StepProgressWatched());
  ReportStepProgress({L"after", 1, 1}, true);
  EXPECT_EQ(wakes, 4) << "nothing wakes a window that is gone";
}

TEST(RemovalProgress, AStepsTimeIsInSecondsWithItsThousandths) {
  EXPECT_EQ(StepTimeText(0), L"0.000 s");
  EXPECT_EQ(StepTimeText(7), L"0.007 s");
  EXPECT_EQ(StepTimeText(1050), L"1.050 s");
  EXPECT_EQ(StepTimeText(152000), L"152.000 s");
}
