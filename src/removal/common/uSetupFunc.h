// The removal program's registered messages and its command-line switches.
#pragma once

#include <windows.h>

#include <optional>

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
// "%s" the entry, "%s" who else may change the path, "%s" the folder open to them.
extern TResourceString rs_err_FileNotScheduled, rs_err_FolderNotScheduled;
// A failure's list of what the run scheduled for the restart: the heading,
// and a file moved into the private folder ("%s" where it was, "%s" where it waits).
extern TResourceString rs_setup_AwaitingRestart, rs_setup_AwaitingRestartMoved;
// What remains after a removal that failed: the heading, then one line per
// part, each naming a service, the folder or the registry key.
extern TResourceString rs_setup_Remains, rs_setup_RemainsService, rs_setup_RemainsFolder, rs_setup_RemainsKey;
// The product's key under the Uninstall key that could not be created: its
// full path (the system's reason follows on the next line).
extern TResourceString rs_err_UninstallKeyNotCreated;
// The maker's name as the product's entry among the installed programs shows
// it ("Publisher"), spelled as the splash window's wordmark spells it.
extern TResourceString rs_setup_Publisher;

// "NoOrvantisLogo" with "-", "/" or "\".
bool HasNoLogoSwitch();
// "CheckVersionBeforeInstall" with "-", "/" or "\".
bool HasCheckVersionSwitch();
// The language the switches "ru" and "en" (each with "-" or "/") ask for:
// English when "en" is given, else Russian when "ru" is; nothing without
// either. With both, English is what the run stores.
std::optional<LANGID> LanguageSwitch();

void uSetupFunc_Initialization();
