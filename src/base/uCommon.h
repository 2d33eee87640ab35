// Common routines: the folder-tree routine, under the name the product's
// installer includes. The unit has nothing to start or end.
#pragma once

#include "FolderTree.h"
