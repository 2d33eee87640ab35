// The version gate of uSetupFunc: whether a run with "CheckVersionBeforeInstall"
// may end at once.
#include "uSetupFunc.h"

bool InstalledVersionIsCurrent() { return false; }

bool IsUninstallerName() { return false; }
