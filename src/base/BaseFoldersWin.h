// The known-folder provider for Windows.
#pragma once

void BaseFoldersWin_Initialization();
void BaseFoldersWin_Finalization();
