// Common routines: the folder-tree routine and the optional long-path function.
#pragma once

#include "FolderTree.h"

#include <windows.h>

// The system's long-path function, bound at start-up; null where the system lacks it.
using TGetLongPathName = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);
extern TGetLongPathName GetLongPathNameProc;

void uCommon_Initialization();
void uCommon_Finalization();
