// Common routines: the folder-tree routine and the optional long-path function.
#pragma once

#include "FolderTree.h"

void uCommon_Initialization();
void uCommon_Finalization();
