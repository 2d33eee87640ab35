// The removal of the product, as the entry runs it.
#pragma once

#include "RemovalOutcome.h"

// The removal itself, its steps in order in Removal.cpp: RemoveProduct,
// what stays for the restart, RegisterUninstall(false), the check that nothing
// of the product remains, then the uninstaller's own file and the emptied
// product folder. Raises, its message ending with what remains and then with
// every entry the run had already scheduled for the restart, when a part
// could not be taken off.
TRemovalOutcome RemoveProductAndEntry();
