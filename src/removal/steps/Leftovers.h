// What the deletion of a folder tree could not take off, and what becomes of
// it. A file still in use is moved into the run's private folder where the
// system allows it (a program that holds it with delete sharing, a running
// program's image) and scheduled there for deletion at the next restart; a
// file held without delete sharing cannot be moved and is scheduled by its
// path. Folders that cannot be removed now are scheduled after everything the
// run found in them, so that the restart removes each only if it is empty by
// then. Nothing the run did not find is ever scheduled, and nothing is
// scheduled by a path that someone other than the trusted accounts may
// change before the restart (FileOwner.h, OtherWhoMayChangeFolder). Every
// entry is acted on through a handle opened relative to the folder that
// listed it; only the restart's list holds paths.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/PrivateFolder.h"
#include "common/RemovalOutcome.h"
#include "common/RemovalStep.h"

// Tries once more to delete each file and folder in aFolder (extended-length
// form) and aFolder itself, and moves or schedules what stays: the files
// first, then the folders from the bottom up, aFolder last. Entries that lie
// in aKeep or below it (the running uninstaller's own parts) are left alone,
// and so are the folders that hold them: they are taken once the parts have
// gone. Entries already among aOutcome.DeletedAtRestart are passed over. Each
// entry moved or scheduled goes to aOutcome.DeletedAtRestart, with the
// programs that hold a file, and to the log.
//
// Without aKeep, aFolder's name is gone on return, or the folder is
// scheduled: a folder that another program holds open with delete sharing is
// removed but keeps its name until that program lets go, which is waited for
// a moment (exit code 0 promises the name is gone).
//
// Raises an Exception that names the entry and gives the system's reason when
// one can be neither deleted nor scheduled (scheduling needs administrator
// rights). Raises, once every entry was tried, an Exception that names each
// entry left unscheduled because someone else may change a folder on its
// path, with that account and that folder; such an entry stays, and so do
// the folders that hold it.
void TakeOffLeftovers(const std::wstring& aFolder, const std::vector<std::wstring>& aKeep,
                      TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome);

// Schedules aPath (extended-length form) for deletion at the next restart,
// with, for a folder, everything below it first. Raises like TakeOffLeftovers
// when the system refuses.
void ScheduleTreeForRestart(const std::wstring& aPath);

// What the product folder still holds after its step, the uninstaller's own
// parts left alone (TakeOffLeftovers with them as aKeep).
extern const TRemovalStep kLeftoversStep;
