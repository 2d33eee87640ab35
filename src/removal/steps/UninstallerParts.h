// The running uninstaller's own parts (TUninstallerParts, Product.h) stay
// in place until the removal is known to have succeeded, so that after a
// failure the removal can be run again; then the program file moves into the
// run's private folder and the language folder goes, with the emptied
// product folder (kUninstallerStep).
#pragma once

#include <windows.h>

#include <vector>

#include "Handles.h"
#include "common/RemovalStep.h"

// Keeps the files of the language folder from being deleted for the life of
// the object, by holding them open without delete sharing: the folder-tree
// deletion passes over a file it cannot delete, as it passes over the running
// program's own file.
class TKeepUninstaller {
public:
  explicit TKeepUninstaller(const TUninstallerParts& aParts);

private:
  std::vector<TOwnedKernelHandle> FHeld;
};

// The uninstaller takes its own parts off with the product, before it ends: a
// running program's file cannot be deleted, but it can be renamed within its
// volume, so the program file moves into the run's private folder and is
// scheduled there for the next restart; its language folder, which nothing
// holds any more, is deleted. The product folder, emptied, is then removed by
// this run itself: when the caller reads exit code 0, the folder is gone, and
// nothing acts on it after the run.
//
// After a removal that succeeded: moves the program file into the private
// folder and schedules it there, then takes off what stays of the product
// folder, the language folder with it and the folder itself last
// (TakeOffLeftovers): a part that cannot be deleted or moved (a file that
// another program holds without delete sharing) is a leftover like any other.
// Nothing happens when the program runs from elsewhere. Raises like
// TakeOffLeftovers.
extern const TRemovalStep kUninstallerStep;
