// The run's log, kept when "/log" names a file: the base library's logger
// with a file writer, its first and last lines, and the clock and the error
// text that every step's lines use. The log's own words are fixed English, the same for every
// language, so that tools and support staff can search it; the messages the
// program shows appear in it as shown, in the run's language.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "BaseLogFile.h"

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
