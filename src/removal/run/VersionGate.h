// The version gate: whether a run with "CheckVersionBeforeInstall" may end at
// once, and whether the program's own file is the uninstaller.
#pragma once

// The installed product is not older than the one beside us.
bool InstalledVersionIsCurrent();
// The program's own file is named uninstall (any extension, any letter case).
bool IsUninstallerName();
