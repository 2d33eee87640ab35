// The run's log, kept when "/log" names a file: the base library's logger
// with a file writer, and the texts that the removal's steps log about the
// machine. The log's own words are fixed English, the same for every
// language, so that tools and support staff can search it; the messages the
// program shows appear in it as shown, in the run's language.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "BaseLogFile.h"
#include "FolderTree.h"
#include "RemovalOutcome.h"

// Opens aFileName for appending and adds its writer to the process's logger.
// The writer is also kept for LogRunEnd, so that the file outlives the logger.
// Raises the OS error when the file cannot be opened, and the reason when it
// may not take the log (a link on its path or at its name, a folder, a second
// name, a foreign owner: TBaseLogFileWriter), and what aCheckFolder raises
// about a folder on its path.
void OpenRunLog(const std::wstring& aFileName, const TLogFolderCheck& aCheckFolder = {});

// The run's last lines, after the units' shutdown, which ends the logger and
// may still fail and so change the exit code: that failure's reason when
// there was one (aShutdownFailure, empty for none), then "exit code N". They
// go straight to the file's writer; the file is closed afterwards. Without a
// log nothing happens, and nothing it meets is raised.
void LogRunEnd(const std::wstring& aShutdownFailure, int aExitCode) noexcept;

// Whether a log is open. The lines below look the machine's state up only
// then, so that a run without a log asks the system nothing more.
bool RunLogOpen();

// The run's first line: the local date and time with the offset from UTC,
// the program's path and version, its arguments, the user, whether the run
// has administrator rights, and the language.
void LogRunStart(bool aAdministrator, LANGID aLanguage);

// "2026-12-15 13:05:12 +03:00": the local time aLocal and how many minutes
// local time is ahead of UTC (behind when negative). The formatter's own time
// column has neither the month, the year nor the zone.
std::wstring DateTimeWithOffsetText(const SYSTEMTIME& aLocal, int aOffsetMinutes);
// The same for now.
std::wstring NowWithOffsetText();

// "system error N: <the system's text>".
std::wstring SystemErrorText(DWORD aErrorCode);
// A service as the service control manager reports it now: "running",
// "stopped", "not installed", "marked for deletion"...
std::wstring ServiceStateText(const wchar_t* aServiceName);
// The product's key under the Uninstall key as the registry reports it now:
// "present", "not present", or why it cannot be read.
std::wstring ProductKeyStateText();

// The states of the services aServices, aWhen saying at which point of the
// removal.
void LogServiceStates(const std::vector<std::wstring>& aServices, const wchar_t* aWhen);
// One product file after its attempts: not present, deleted after how many
// attempts, or left in place with the system's reason for the last failure.
void LogProductFile(const wchar_t* aRelativePath, bool aFound, int aAttempts, bool aGone, DWORD aLastError);
// The product folder after the folder-tree deletion: what it removed and
// each file or folder left with the system's reason.
void LogProductFolder(const std::wstring& aFolder, bool aExisted, const TFolderTreeOutcome& aOutcome);
// The product key after its deletion, aBefore its state before.
void LogProductKey(const std::wstring& aBefore);
// A file or folder of the product left for the next restart: where it waits,
// why, and, for a file scheduled by its path, what that asks of an
// administrator.
void LogLeftover(const TLeftover& aLeftover);
// A file or folder of the product that stays, neither deleted nor left for
// the restart, because aWho may change aOpenFolder on its path.
void LogNotScheduled(const std::wstring& aPath, bool aIsFolder, const std::wstring& aWho,
                     const std::wstring& aOpenFolder);
// One of the uninstaller's own parts moved into the private folder, or, with
// an empty aMovedTo, left in place for the reason aMoveError.
void LogUninstallerPart(const std::wstring& aPart, const std::wstring& aMovedTo, DWORD aMoveError);
// The private folder scheduled for deletion at the next restart, or not, for
// the reason aError.
void LogPrivateFolder(const std::wstring& aFolder, DWORD aError);
