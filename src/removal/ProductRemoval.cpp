// The removal steps of uSetupFunc: services, product files, folder, and the
// entry under the Uninstall key.
#include "uSetupFunc.h"

void RemoveProduct() {}

void DeleteProductFiles() {}

void RegisterUninstall(bool) {}
