// The uninstaller takes itself off with the product. A running program's file
// cannot be deleted, so when the program runs from inside the product folder,
// a helper copy of it, started from a folder of its own under the temporary
// folder, waits for this process to end and then deletes the program's file,
// its language folder and the emptied product folder. The helper acts only
// when this process ended with 0 or 3010: after a failed removal the
// uninstaller stays, to be run again.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Handles.h"
#include "RemovalOutcome.h"

// The running program's own parts when its file lies inside aProductFolder (at
// any depth): the file and its language folder, the folder beside it named
// like it, where the language manager looks. Empty when the program runs from
// anywhere else, or the product folder does not exist.
std::vector<std::wstring> UninstallerPartsIn(const std::wstring& aProductFolder);

// Keeps the files of the language folder among aParts from being deleted for
// the life of the object, by holding them open without delete sharing: the
// folder-tree deletion passes over a file it cannot delete, as it passes over
// the running program's own file. Nothing of the uninstaller is thus gone
// before the removal is known to have succeeded.
class TKeepUninstaller {
public:
  explicit TKeepUninstaller(const std::vector<std::wstring>& aParts);

private:
  std::vector<TOwnedKernelHandle> FHeld;
};

// After a removal that succeeded, with aParts found by UninstallerPartsIn:
// starts the helper copy and names it in aOutcome.SelfRemovalHelper. When no
// helper can be started, aParts and the folders that hold them are scheduled
// for deletion at the next restart instead, in aOutcome.DeletedAtRestart.
// Nothing happens for empty aParts.
void StartSelfRemoval(const std::vector<std::wstring>& aParts, TRemovalOutcome& aOutcome);

// Whether this process is a helper copy: its command line holds the switch the
// program starts its helper with, and nothing of the entry is to run.
bool IsSelfRemovalHelperRun();
// The helper's whole run; returns its exit code (0; nobody reads it).
int RunSelfRemovalHelper();
