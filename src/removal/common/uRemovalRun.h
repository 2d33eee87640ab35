// The messages of a run as deployment tools start it: the switch list, the
// reasons a run ends before it touches anything, and the names of the removal
// steps that the splash window shows.
#pragma once

#include "ResourceStrings.h"

extern TResourceString rs_setup_UninstallUsage, rs_setup_LogFileMissing, rs_setup_LogFileError,
    rs_setup_LogFileInProductFolder, rs_setup_UninstallAdminNeed, rs_setup_UninstallRunning, rs_setup_StepStopServices,
    rs_setup_StepDeleteFiles, rs_setup_StepRemoveFolder, rs_setup_StepRemoveEntry;
// The splash window's count line on the long steps, and the separator of the
// digit groups in its numbers ("200,060").
extern TResourceString rs_setup_ProgressCounting, rs_setup_ProgressFiles, rs_setup_ProgressFolders,
    rs_setup_ProgressServiceWait, rs_setup_DigitGroupSeparator;
// The one-at-a-time lock could not be had for another reason than a run
// holding it: the reason follows.
extern TResourceString rs_setup_LockError;

void uRemovalRun_Initialization();
