// The folder the uninstaller's helper copy runs from: made new under the
// temporary folder, with a name nobody can guess and rights nobody else has.
#pragma once

#include <string>

#include "Handles.h"

// Makes the folder and returns its path, ending in "\". A name that exists
// already is never used (whoever made that folder could have put anything in
// it); a new one is drawn instead. Raises the OS error when no folder can be
// made.
std::wstring NewHelperFolder();

// The folder's security: a protected access list (nothing inherited from the
// temporary folder) that grants full control to the system, the
// administrators and the user running the program, and nobody else. A
// LocalAlloc'd security descriptor; raises the OS error.
TOwnedLocalMemory HelperFolderSecurity();
