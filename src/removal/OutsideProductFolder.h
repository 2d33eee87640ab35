// What the run itself must keep out of the product folder, which it deletes:
// the log file that "/log" names, and the program's own current folder.
#pragma once

#include <string>

// Whether aPath (a file, which need not exist yet, or a folder) lies in the
// product folder or below it, as the system resolves it: through links, short
// names and any letter case. False when the product folder does not exist or
// the system cannot name it.
bool LiesInProductFolder(const std::wstring& aPath);

// Moves the process's current folder to the system folder when it lies in the
// product folder (the list of installed programs may start the program there),
// so that the process itself holds no folder that the removal takes off.
void LeaveProductFolder();
