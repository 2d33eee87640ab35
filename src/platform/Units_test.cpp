/*
 * Checks the order in which TUnitsRun starts and shuts down a list of units, and which arguments
 * FindCmdLineSwitch accepts. The unit functions append their marks to the shared string GTrail, so
 * its text tells which ran and in what order. Each units test therefore clears it before its run
 * starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "SysUtils.h"
#include "Units.h"

namespace {
std::string GTrail;
void InitA() { GTrail += "+A"; }
void DoneA() { GTrail += "-A"; }
void InitB() { GTrail += "+B"; }
void DoneB() { GTrail += "-B"; }
void InitFails() { throw Exception(L"start-up failed"); }
// Leaves its mark before it throws, so the trail shows that it was called; InitFails throws
// without one.
void DoneFails() {
  GTrail += "-F";
  throw Exception(L"shutdown failed");
}
}  // namespace

TEST(Units, StartInOrderAndShutDownInReverse) {
  // A null function is skipped, yet its unit still counts as started: C starts nothing, but its
  // DoneB gives the "-B" that comes first in the shutdown.
  const TUnit units[] = {{"A", InitA, DoneA}, {"B", InitB, nullptr}, {"C", nullptr, DoneB}};
  GTrail.clear();
  { TUnitsRun run(units); }
  EXPECT_EQ(GTrail, "+A+B-B-A");
}

TEST(Units, AFailedStartUpShutsDownWhatAlreadyStarted) {
  // F would leave "-B" if it were shut down. FStarted is still 1 when InitFails throws, so only A
  // is.
  const TUnit units[] = {{"A", InitA, DoneA}, {"F", InitFails, DoneB}, {"B", InitB, DoneB}};
  GTrail.clear();
  EXPECT_THROW(TUnitsRun run(units), Exception);
  EXPECT_EQ(GTrail, "+A-A");
}

TEST(Units, AShutdownThatRaisesLetsTheOthersRunAndIsRaisedAfterThem) {
  const TUnit units[] = {{"A", InitA, DoneA}, {"F", nullptr, DoneFails}, {"B", InitB, DoneFails}};
  GTrail.clear();
  TUnitsRun run(units);
  try {
    run.Shutdown();
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"shutdown failed");
  }
  EXPECT_EQ(GTrail, "+A+B-F-F-A");
  run.Shutdown();  // nothing is left to shut down
  EXPECT_EQ(GTrail, "+A+B-F-F-A");
}

TEST(CommandLineSwitches, MatchWholeArgumentsWithTheirPrefixesInAnyCase) {
  struct TCase {
    std::vector<std::wstring> Arguments;
    const wchar_t* Switch;
    const wchar_t* Prefixes;
    bool Expected;
  };
  const TCase cases[] = {
      {{L"-ru"}, L"ru", L"-/", true},
      {{L"/RU"}, L"ru", L"-/", true},
      {{L"\\ru"}, L"ru", L"-/", false},
      {{L"--ru"}, L"ru", L"-/", false},
      {{L"-ru:1"}, L"ru", L"-/", false},
      {{L"ru"}, L"ru", L"-/", false},
      {{L"other", L"x", L"-En"}, L"en", L"-/", true},
      {{L"\\NoOrvantisLogo"}, L"NoOrvantisLogo", L"-/\\", true},
      {{L"/noorvantislogo"}, L"NoOrvantisLogo", L"-/\\", true},
      {{L"-CheckVersionBeforeInstallX"}, L"CheckVersionBeforeInstall", L"-/\\", false},
      {{L"\\CHECKVERSIONBEFOREINSTALL"}, L"CheckVersionBeforeInstall", L"-/\\", true},
      {{L"uninstall"}, L"uninstall", L"-/\\", false},
      {{}, L"GenAll", L"-/", false},
      {{L"-"}, L"GenAll", L"-/", false},
  };
  for (const TCase& c : cases) {
    // The case without arguments has no front element to show.
    std::wstring shown = c.Arguments.empty() ? L"(none)" : c.Arguments.front();
    EXPECT_EQ(FindCmdLineSwitch(c.Arguments, c.Switch, c.Prefixes), c.Expected)
        << ToNarrow(shown) << " for " << ToNarrow(c.Switch);
  }
}
