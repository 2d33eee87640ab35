// The product folder's tree, deleted through handles with everything in it
// but the uninstaller's own parts, and followed on the splash window as it
// goes. What stays is for the leftovers' step (Leftovers.h).
#pragma once

#include "FolderTree.h"
#include "common/RemovalStep.h"
#include "common/StepProgress.h"

// Deletes the tree and logs what it removed and each file or folder it left
// with the system's reason; its part of the last check is anything in the
// folder that neither the restart nor the uninstaller's last step takes off.
extern const TRemovalStep kRemoveFolderStep;

// What the splash window shows of the delete: aFiles files and aFolders
// folders below the product folder counted before it began, aOutcome so
// far, and whether the delete has ended.
TStepProgress FolderDeleteFigures(int aFiles, int aFolders, const TFolderTreeOutcome& aOutcome, bool aEnded);
