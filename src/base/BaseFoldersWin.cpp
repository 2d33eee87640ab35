#include "BaseFoldersWin.h"

void BaseFoldersWin_Initialization() {}

void BaseFoldersWin_Finalization() {}
