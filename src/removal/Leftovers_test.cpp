// What stays after the folder-tree deletion is scheduled for the restart, when
// the system account deletes it by path: never where a link stands on the way.
#include "Leftovers.h"

#include <gtest/gtest.h>

#include "LongPaths.h"
#include "SysUtils.h"
#include "TestSupport.h"

TEST(Leftovers, NothingIsScheduledForTheRestartThroughALink) {
  TTempFolder outside, temp;
  WriteTextFile(outside / L"sub\\o.txt", "outside");
  TFolderLink link(temp / L"link", outside.Path());
  ASSERT_TRUE(link.Planted());
  auto reachesOutside = [&](const std::wstring& aPath) {
    return PathIsInFolder(aPath, outside.Path()) || PathIsInFolder(aPath, temp.Path());
  };

  // The folder below the link, and a file there: both refused with the reason.
  for (const wchar_t* below : {L"link\\sub", L"link\\sub\\o.txt"}) {
    SCOPED_TRACE(ToNarrow(below));
    try {
      ScheduleTreeForRestart(ExtendedLengthPath(temp / below));
      ADD_FAILURE() << "scheduled through the link";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(EOSError(ERROR_CANT_ACCESS_FILE).Message()), std::wstring::npos)
          << ToNarrow(e.Message());
    }
  }

  bool scheduled = false;
  for (const std::wstring& path : PendingDeletions()) scheduled = scheduled || reachesOutside(path);
  ForgetPendingDeletions(reachesOutside);
  EXPECT_FALSE(scheduled);
  EXPECT_EQ(ReadTextFile(outside / L"sub\\o.txt"), "outside");
}
