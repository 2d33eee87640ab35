// The removal steps, the command-line switches and the version gate.
#pragma once

#include <string>

#include "RemovalOutcome.h"
#include "ResourceStrings.h"

extern TResourceString rs_setup_CompareVersion, rs_setup_Driver, rs_setup_Service, rs_setup_Build,
    rs_setup_ProductName, rs_err_ServiceNotStopped, rs_setup_UninstallSuccess, rs_setup_InstallSuccess,
    rs_setup_InstallError, rs_setup_AdminNeed, rs_setup_ApplicationTitle;
// A service the removal could not take off: its name (the reason follows on
// the next line).
extern TResourceString rs_err_ServiceNotRemoved;
// A file or folder of the product the removal could not delete: its path (the
// reason follows on the next line).
extern TResourceString rs_err_FileNotRemoved, rs_err_FolderNotRemoved;
// What remains after a removal that failed: the heading, then one line per
// part, each naming a service, the folder or the registry key.
extern TResourceString rs_setup_Remains, rs_setup_RemainsService, rs_setup_RemainsFolder, rs_setup_RemainsKey;

// "NoOrvantisLogo" with "-", "/" or "\".
bool HasNoLogoSwitch();
// "CheckVersionBeforeInstall" with "-", "/" or "\".
bool HasCheckVersionSwitch();
// Stores Russian for "ru", then English for "en" (each with "-" or "/").
void ApplyLanguageSwitches();

// Stops and deletes each of the product's services that is there, deletes its
// files and folder. Raises when a part cannot be taken off; what was done
// before stays done.
TRemovalOutcome RemoveProduct();
// Deletes the four product files, each with up to 200 attempts.
void DeleteProductFiles();
// Writes (true) or removes (false) the product's entry under the Uninstall key.
void RegisterUninstall(bool ARegister);
// The product folder under the Program Files folder, ending in "\".
std::wstring ProductFolder();

// The version gate: the installed product is not older than the one beside us.
bool InstalledVersionIsCurrent();
// The program's own file is named uninstall (any extension, any letter case).
bool IsUninstallerName();

void uSetupFunc_Initialization();
