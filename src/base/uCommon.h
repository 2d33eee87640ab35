// Common routines: the folder-tree routine.
#pragma once

#include "FolderTree.h"

// Nothing to start or end: the unit keeps its place in the start-up list.
void uCommon_Initialization();
void uCommon_Finalization();
