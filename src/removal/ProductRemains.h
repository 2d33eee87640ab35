// What of the product is still on the machine, in the words the failure
// message uses: the removal's last check, and the end of every failure's text.
#pragma once

#include <string>
#include <vector>

#include "Product.h"
#include "RemovalOutcome.h"

// Whether the product's key under the Uninstall key exists (in the programs'
// registry view). A key that may not be read exists all the same.
bool ProductKeyExists();

// One line for each part of aProduct still present: each of its services
// that the manager lists, its folder, its Uninstall key.
// What aOutcome says a restart takes off does not count, nor do the entries of
// aKeep (the uninstaller's own parts, extended-length form, which the run
// takes last) and the folders that hold them.
std::vector<std::wstring> RemainingParts(const TProduct& aProduct, const TRemovalOutcome& aOutcome = {},
                                         const std::vector<std::wstring>& aKeep = {});

// The heading and one line per part, CR LF between them; empty for no parts.
std::wstring RemainsText(const std::vector<std::wstring>& aParts);
