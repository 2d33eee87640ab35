// The uninstaller takes its own parts off with the product, before it ends: a
// running program's file cannot be deleted, but it can be renamed within its
// volume, so the program file and its language folder move into the run's
// private folder and are scheduled there for the next restart. The product
// folder, emptied, is then removed by this run itself: when the caller reads
// exit code 0, the folder is gone, and nothing acts on it after the run.
#pragma once

#include <string>

#include "PrivateFolder.h"
#include "RemovalOutcome.h"
#include "UninstallerParts.h"

// After a removal that succeeded: moves aParts into aPrivateFolder and
// schedules them there; a part that cannot be moved (a file that another
// program holds without delete sharing) is taken like any other leftover.
// Then takes off what stays of aProductFolder (extended-length form), the
// folder itself last (TakeOffLeftovers). Nothing is moved for empty aParts.
// Raises like TakeOffLeftovers.
void TakeOffUninstaller(const TUninstallerParts& aParts, const std::wstring& aProductFolder,
                        TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome);
