// The uninstaller takes its own parts off with the product, before it ends: a
// running program's file cannot be deleted, but it can be renamed within its
// volume, so the program file moves into the run's private folder and is
// scheduled there for the next restart; its language folder, which nothing
// holds any more, is deleted. The product folder, emptied, is then removed by
// this run itself: when the caller reads exit code 0, the folder is gone, and
// nothing acts on it after the run.
#pragma once

#include <string>

#include "PrivateFolder.h"
#include "RemovalOutcome.h"
#include "UninstallerParts.h"

// After a removal that succeeded: moves aParts' program file into
// aPrivateFolder and schedules it there, then takes off what stays of
// aProductFolder (extended-length form), the language folder with it and the
// folder itself last (TakeOffLeftovers): a part that cannot be deleted or
// moved (a file that another program holds without delete sharing) is a
// leftover like any other. Nothing happens for empty aParts. Raises like
// TakeOffLeftovers.
void TakeOffUninstaller(const TUninstallerParts& aParts, const std::wstring& aProductFolder,
                        TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome);
