// The product's entry among the installed programs: its key under the
// Uninstall key, which the removal deletes once the product's parts are off,
// and which stays when a part could not be taken off, so that the removal can
// be run again.
#pragma once

#include <string>

#include "common/RemovalStep.h"

// Whether the product's key under the Uninstall key exists (in the programs'
// registry view). A key that may not be read exists all the same.
bool ProductKeyExists();

// The key as the registry reports it now, for the log: "present", "not
// present", or why it cannot be read.
std::wstring ProductKeyStateText();

// Deletes the whole key, best effort (a key that stays is not an error here),
// and logs its state before and after.
void RemoveProductKey();

// RemoveProductKey as a step; a key that stays is found by its part of the
// last check.
extern const TRemovalStep kRemoveEntryStep;
