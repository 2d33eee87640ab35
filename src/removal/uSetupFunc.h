// The removal steps, the command-line switches and the version gate.
#pragma once

#include "ResourceStrings.h"

extern TResourceString rs_setup_CompareVersion, rs_setup_Driver, rs_setup_Service, rs_setup_Build,
    rs_setup_ProductName, rs_err_ServiceNotStopped, rs_setup_UninstallSuccess, rs_setup_InstallSuccess,
    rs_setup_InstallError, rs_setup_AdminNeed, rs_setup_ApplicationTitle;

// "NoOrvantisLogo" with "-", "/" or "\".
bool HasNoLogoSwitch();
// "CheckVersionBeforeInstall" with "-", "/" or "\".
bool HasCheckVersionSwitch();
// Stores Russian for "ru", then English for "en" (each with "-" or "/").
void ApplyLanguageSwitches();

// Stops and deletes the product's services, deletes its files and folder.
void RemoveProduct();
// Deletes the four product files, each with up to 200 attempts.
void DeleteProductFiles();
// Writes (true) or removes (false) the product's entry under the Uninstall key.
void RegisterUninstall(bool ARegister);

// The version gate: the installed product is not older than the one beside us.
bool InstalledVersionIsCurrent();
// The program's own file is named uninstall (any extension, any letter case).
bool IsUninstallerName();

void uSetupFunc_Initialization();
void uSetupFunc_Finalization();
