// Taking the product off the machine: its services, its files and folder, and
// its entry under the Uninstall key.
#pragma once

#include <string>

#include <vector>

#include "Product.h"
#include "RemovalOutcome.h"

// Stops and deletes each of the product's services that is there, deletes its
// files, and deletes the product folder with everything in it but the
// uninstaller's own parts. What stays in the folder is for
// TakeOffLeftovers (Leftovers.h); the outcome names the services that go at
// the next restart. Raises when a part cannot be taken off; what was done
// before stays done.
TRemovalOutcome RemoveProduct(const TProduct& aProduct);
// Deletes the product's files, each with up to 200 attempts, and returns how
// many of them it found and deleted.
int DeleteProductFiles(const std::vector<TProductFile>& aFiles);
// Writes (true) or removes (false) the product's entry under the Uninstall key.
// Writing gives it the name, the icon, the two uninstall commands and the
// details of UninstallEntry.h, and raises, with the system's reason, when the
// key cannot be created or a value cannot be written (naming the value);
// removing deletes the whole key, best effort.
void RegisterUninstall(bool ARegister);
