/*
 * Checks the switch reader against a table: each row pairs an argument list with the value
 * expected in every field of the result. The rows cover letter case, both prefixes, repeated and
 * conflicting switches, and log switches with and without a usable file. One loop runs them all
 * through the overload that takes a list, so the test program's own command line plays no part.
 */
#include "run/RunOptions.h"

#include <gtest/gtest.h>

#include "SysUtils.h"

TEST(RunOptions, ReadsTheUnattendedSwitchesBesideTheOthers) {
  struct TCase {
    std::vector<std::wstring> Arguments;
    TUiLevel UiLevel;
    std::wstring LogFile;
    // Rows are filled by position, and this flag and the next are both bool: swapped values would
    // still compile.
    bool Help;
    bool NoRestart;
    std::wstring Misused;
  };
  const TCase cases[] = {
      {{}, ulFull, L"", false, false, L""},
      {{L"/quiet"}, ulQuiet, L"", false, false, L""},
      {{L"-Q"}, ulQuiet, L"", false, false, L""},
      {{L"/PASSIVE"}, ulPassive, L"", false, false, L""},
      {{L"/passive", L"/q"}, ulQuiet, L"", false, false, L""},  // quiet wins, whatever the order
      {{L"/q", L"-passive"}, ulQuiet, L"", false, false, L""},
      {{L"/log", L"C:\\Logs\\удаление.log"}, ulFull, L"C:\\Logs\\удаление.log", false, false, L""},
      {{L"-L", L"a.log", L"/l", L"b.log"}, ulFull, L"b.log", false, false, L""},  // the last one counts
      {{L"/norestart", L"/?"}, ulFull, L"", true, true, L""},
      {{L"-Help"}, ulFull, L"", true, false, L""},
      // Whole arguments only; other arguments stay ignored.
      {{L"--quiet", L"quiet", L"/quiet:1", L"\\quiet", L"/??", L"log", L"x.log", L"uninstall"},
       ulFull, L"", false, false, L""},
      // A log switch without its file.
      {{L"/quiet", L"/log"}, ulQuiet, L"", false, false, L"/log"},
      {{L"/L", L"/quiet"}, ulQuiet, L"", false, false, L"/L"},
      {{L"/log", L"-en"}, ulFull, L"", false, false, L"/log"},
      {{L"/log", L"\\NoOrvantisLogo"}, ulFull, L"", false, false, L"/log"},
      {{L"/log", L""}, ulFull, L"", false, false, L"/log"},
      {{L"/log", L"/"}, ulFull, L"/", false, false, L""},  // not a switch: the file's name, however odd
  };
  for (const TCase& c : cases) {
    std::wstring trace;
    // Brackets keep the arguments apart and make an empty one visible: "/log" with an empty file
    // traces as "[/log][]".
    for (const std::wstring& argument : c.Arguments) trace += L"[" + argument + L"]";
    SCOPED_TRACE(ToNarrow(trace));
    const TRunOptions options = ReadRunOptions(c.Arguments);
    // EXPECT, not ASSERT, so a failing row reports all its wrong fields and the later rows still
    // run.
    EXPECT_EQ(options.UiLevel, c.UiLevel);
    EXPECT_EQ(options.LogFile, c.LogFile);
    EXPECT_EQ(options.Help, c.Help);
    EXPECT_EQ(options.NoRestart, c.NoRestart);
    EXPECT_EQ(options.MisusedSwitch, c.Misused);
  }
}
