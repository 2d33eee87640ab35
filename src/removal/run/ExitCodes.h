// The program's exit codes, those of Windows' own installer where one fits,
// since the deployment tools that start the program read them the same way.
#pragma once

// A completed removal, nothing installed, the version gate's early exit, or "/?".
inline constexpr int kExitSuccess = 0;
// A fatal error during removal.
inline constexpr int kExitFailure = 1603;
// Another removal is running (ERROR_INSTALL_ALREADY_RUNNING).
inline constexpr int kExitAnotherRemoval = 1618;
// The log file cannot be opened or written (ERROR_INSTALL_LOG_FAILURE).
inline constexpr int kExitLogFailure = 1622;
// The run lacks administrator rights. The installer's "forbidden by system
// policy, contact your administrator" (ERROR_INSTALL_PACKAGE_REJECTED): it
// tells a tool that this account may not do it, so trying again the same way
// is useless, and it cannot be mistaken for a failure halfway through (1603).
inline constexpr int kExitNoAdministratorRights = 1625;
// A switch used wrongly (ERROR_INVALID_PARAMETER).
inline constexpr int kExitBadSwitch = 87;
// The removal is done but a restart finishes it (ERROR_SUCCESS_REBOOT_REQUIRED).
inline constexpr int kExitRestartRequired = 3010;
