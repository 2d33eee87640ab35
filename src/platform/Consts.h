// The GUI library's own texts: button captions, message-box titles and the
// directory chooser's labels. Built in English; the language layer gives them
// their Russian wording at start-up and registers them for translation.
#pragma once

#include "ResourceStrings.h"

extern TResourceString SOKButton, SCancelButton, SYesButton, SNoButton, SHelpButton, SCloseButton, SIgnoreButton,
    SRetryButton, SAbortButton, SAllButton;
extern TResourceString SMsgDlgWarning, SMsgDlgError, SMsgDlgInformation, SMsgDlgConfirm, SMsgDlgYes, SMsgDlgNo,
    SMsgDlgOK, SMsgDlgCancel, SMsgDlgHelp, SMsgDlgHelpNone, SMsgDlgHelpHelp, SMsgDlgAbort, SMsgDlgRetry,
    SMsgDlgIgnore, SMsgDlgAll, SMsgDlgNoToAll, SMsgDlgYesToAll;
extern TResourceString SConfirmCreateDir, SSelectDirCap, SDirNameCap, SDrivesCap, SDirsCap, SFilesCap, SNetworkCap;
