// What the deletion of the product folder could not take off, and what
// becomes of it: a file still in use, and the folders above it, are deleted
// at the next restart.
#pragma once

#include <string>
#include <vector>

#include "RemovalOutcome.h"

// Tries once more to delete each file and folder left in aFolder, and
// schedules what still stays for deletion at the next restart: the files, then
// the folders from the bottom up, aFolder last. Entries that lie in aKeep or
// below it (the running uninstaller's own parts, which its helper takes) are
// left alone; the folders that hold them are scheduled with the rest, since
// they will be empty by then. Each scheduled entry goes to
// aOutcome.DeletedAtRestart, with the programs that hold a file.
//
// Nothing is scheduled when only aKeep's entries remain. Raises an Exception
// that names the entry and gives the system's reason when one can be neither
// deleted nor scheduled (scheduling needs administrator rights).
void ScheduleLeftovers(const std::wstring& aFolder, const std::vector<std::wstring>& aKeep, TRemovalOutcome& aOutcome);

// Schedules aPath, a file or a folder (that will be empty by then), for
// deletion at the next restart; a path in the long form is taken as it
// stands. Returns the system's error, 0 when it was scheduled.
DWORD DeleteAtRestart(const std::wstring& aPath);

// Whether aPath is aTop or lies below it, both in the same form (the long
// form, as the folder walk gives paths); letter case does not matter.
bool LiesAtOrBelow(const std::wstring& aPath, const std::wstring& aTop);
