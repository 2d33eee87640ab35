// The setup toolkit: service control, files, firewall and special folders.
#pragma once

#include "FileObjects.h"
#include "Firewall.h"
#include "ProgramPaths.h"
#include "RunProcess.h"
#include "ResourceStrings.h"
#include "ServiceControl.h"

extern TResourceString rs_err_ServiceStartError, rs_err_ServiceNotFound, rs_err_FileNotExist, rs_err_FileBlocked;
// A service that stays in a pending state without progress, or still is after
// the overall limit: its name, the state (one of the two texts below) and the
// seconds waited.
extern TResourceString rs_err_ServiceNotResponding, rs_err_ServiceWaitTooLong, rs_setup_ServiceStartPending,
    rs_setup_ServiceStopPending;
// A started program that has not ended in time: its command line and the seconds waited.
extern TResourceString rs_err_ProcessNotResponding;
// A shortcut folder that RemoveLink will not delete: its path follows on the next line.
extern TResourceString rs_err_LinkFolderRefused;
// An executable the firewall is to admit that is not there: its path.
extern TResourceString rs_err_FirewallFileNotFound;
// An update given files it cannot place: the service's name, the count of
// target paths and the count of source paths.
extern TResourceString rs_err_UpdateFileLists;

void uSetup_Initialization();
