// The removal of the product, as the entry runs it.
#pragma once

#include <string>
#include <vector>

#include "common/Product.h"
#include "common/RemovalOutcome.h"

// The removal itself, its steps in the order Removal.cpp writes down. Raises,
// its message ending with what remains and then with every entry the run had
// already scheduled for the restart, when a part could not be taken off.
TRemovalOutcome RemoveProductAndEntry();

// One line for each part of aProduct still present, in the order of the
// steps that take them off: each of its services that the manager lists, its
// folder, its Uninstall key. What aOutcome says a restart takes off does not
// count, nor do the entries of aKeep (the uninstaller's own parts,
// extended-length form, which the run takes last) and the folders that hold
// them.
std::vector<std::wstring> RemainingParts(const TProduct& aProduct, const TRemovalOutcome& aOutcome = {},
                                         const std::vector<std::wstring>& aKeep = {});
