/*
 * Puts the removal's findings into words and passes them to the log as lines made of a level, a
 * step name and a text. OpenRunLog has to come first: it registers a file writer with the logger,
 * keeps a reference of its own and raises the open flag. While the run lasts, lines go through
 * LogStep; LogRunEnd writes the last ones straight to the kept writer and then lets it go.
 * Functions that must question the system for their text check the flag first, while those handed
 * finished results do not.
 */
#include "RemovalLog.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "BaseLogFile.h"
#include "BaseLogger.h"
#include "FileOwner.h"
#include "Handles.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ServiceManager.h"
#include "SysUtils.h"
#include "uModuleInfo.h"

namespace {

// Atomic and separate from the writer reference below, so that a thread can ask whether a log is
// open without touching that reference.
std::atomic<bool> GRunLogOpen{false};
// The open log's writer for the lines after the logger's shutdown. Set before
// the removal's worker starts and read after it has ended, on the main thread.
TInterfaceRef<ILogWriter> GRunLogWriter;

// "DOMAIN\name" of the process's user; "unknown" when the system does not say.
std::wstring UserName() {
  std::vector<BYTE> sid = ProcessUserSid();
  return sid.empty() ? L"unknown" : AccountName(sid.data());
}

// The quotes show where each argument begins and ends, even with spaces inside: /log and C:\a
// b.log become "/log" "C:\a b.log". An empty argument still shows as a pair of quotes, so "none"
// means that there were no arguments.
std::wstring QuotedArguments() {
  std::wstring text;
  for (const std::wstring& argument : CommandLineArguments())
    text += (text.empty() ? L"\"" : L" \"") + argument + L"\"";
  return text.empty() ? L"none" : text;
}

std::wstring StateName(DWORD aState) {
  switch (aState) {
    case SERVICE_STOPPED: return L"stopped";
    case SERVICE_START_PENDING: return L"start pending";
    case SERVICE_STOP_PENDING: return L"stop pending";
    case SERVICE_RUNNING: return L"running";
    case SERVICE_CONTINUE_PENDING: return L"continue pending";
    case SERVICE_PAUSE_PENDING: return L"pause pending";
    case SERVICE_PAUSED: return L"paused";
  }
  // A value outside the list keeps its number, so 9 is logged as "state 9".
  return L"state " + std::to_wstring(aState);
}

}  // namespace

void OpenRunLog(const std::wstring& aFileName, const TLogFolderCheck& aCheckFolder) {
  TInterfaceRef<ILogWriter> writer(new TBaseLogFileWriter(aFileName, L"uninstall", aCheckFolder));
  InterfaceCast<IBaseLogger>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogger::IID))
      ->AddWriter(writer);
  // Both globals are set only after the writer is registered: an exception from creating or
  // registering it leaves them as they were, and the run does not pass for a logged one.
  GRunLogWriter = writer;
  GRunLogOpen = true;
}

// For the very end of the run, after the logger's shutdown, which is why nothing here goes through
// LogStep. A shutdown failure gets its line before the exit code; without an open log the call
// does nothing.
void LogRunEnd(const std::wstring& aShutdownFailure, int aExitCode) noexcept {
  try {
    if (!GRunLogWriter) return;
    auto write = [](TLoggerLevel aLevel, const wchar_t* aStep, const std::wstring& aText) {
      // The step name and separator are put before the text by hand, since the writer takes one
      // finished message.
      GRunLogWriter->WriteMessage(aStep + std::wstring(1, kLogStepSeparator) + aText, aLevel);
    };
    if (!aShutdownFailure.empty()) write(llError, L"Failure", L"the program's shutdown failed: " + aShutdownFailure);
    write(llInfo, L"Exit", Format(L"exit code %d", {aExitCode}));
  } catch (...) {
    // A line that cannot be written is dropped, as every other log line.
  }
  // Outside the try block, so the writer is released and the flag lowered even when a line failed.
  // From here on RunLogOpen answers false.
  GRunLogWriter.Reset();
  GRunLogOpen = false;
}

bool RunLogOpen() { return GRunLogOpen; }

void LogRunStart(bool aAdministrator, LANGID aLanguage) {
  // The line's parts ask the system for the version and the account: work
  // that only a log asked for is worth.
  if (!RunLogOpen()) return;
  LogStep(llInfo, L"Start",
          Format(L"%s; %s, version %s; arguments: %s; user: %s; administrator rights: %s; language: %d",
                 {NowWithOffsetText(), ModuleName(false), ModuleVersion(), QuotedArguments(), UserName(),
                  aAdministrator ? L"yes" : L"no", aLanguage}));
}

// Converts nothing: aLocal must already be the local time that belongs to aOffsetMinutes, which
// counts positive when local time is ahead of UTC.
std::wstring DateTimeWithOffsetText(const SYSTEMTIME& aLocal, int aOffsetMinutes) {
  // The sign is printed separately from the size. For -210 the size 210 gives 3 and 30, hence
  // "-03:30"; for -30 the hours are 0 and could not carry a minus themselves, yet the text is
  // still "-00:30".
  const int offset = aOffsetMinutes < 0 ? -aOffsetMinutes : aOffsetMinutes;
  return Format(L"%.4d-%.2d-%.2d %.2d:%.2d:%.2d %s%.2d:%.2d",
                {aLocal.wYear, aLocal.wMonth, aLocal.wDay, aLocal.wHour, aLocal.wMinute, aLocal.wSecond,
                 aOffsetMinutes < 0 ? L"-" : L"+", offset / 60, offset % 60});
}

// Local time and offset are taken from one reading of the clock, so that the
// two agree even across a change to or from summer time. Should the system
// not convert it, the line carries UTC itself, which is still the right moment.
std::wstring NowWithOffsetText() {
  FILETIME utcFile;
  GetSystemTimeAsFileTime(&utcFile);
  SYSTEMTIME utc, local;
  FileTimeToSystemTime(&utcFile, &utc);
  FILETIME localFile;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) || !SystemTimeToFileTime(&local, &localFile))
    return DateTimeWithOffsetText(utc, 0);
  // The high half is widened to 64 bits before the shift, which would otherwise push it out of its
  // 32 bits. The result is signed because the difference below is negative west of UTC.
  auto ticks = [](const FILETIME& aTime) {
    return static_cast<int64_t>((static_cast<uint64_t>(aTime.dwHighDateTime) << 32) | aTime.dwLowDateTime);
  };
  // A FILETIME tick is 100 nanoseconds, so a second has 10,000,000 of them.
  constexpr int64_t kTicksPerMinute = 60LL * 10000000;
  // The lost ticks make rounding necessary. At two hours ahead with 4,000 ticks lost, the
  // difference is 71,999,996,000, which plain division would cut to 119 minutes; adding half a
  // minute, 300,000,000, first gives 120. Division cuts towards zero, so a negative difference
  // gets the half subtracted instead.
  const int64_t difference = ticks(localFile) - ticks(utcFile);
  // The local reading keeps the milliseconds but not the ticks below them.
  const int64_t minutes = (difference + (difference < 0 ? -kTicksPerMinute : kTicksPerMinute) / 2) / kTicksPerMinute;
  return DateTimeWithOffsetText(local, static_cast<int>(minutes));
}

std::wstring SystemErrorText(DWORD aErrorCode) {
  return L"system error " + std::to_wstring(aErrorCode) + L": " + SysErrorMessage(aErrorCode);
}

std::wstring ServiceStateText(const wchar_t* aServiceName) {
  // The manager handle is shared and is not closed here; only the service handle opened from it is
  // owned by this function.
  const SC_HANDLE manager = SharedServiceManager();
  if (!manager) return L"cannot be looked at, " + SystemErrorText(GetLastError());
  TOwnedServiceHandle service(OpenServiceW(manager, aServiceName, SERVICE_QUERY_STATUS));
  if (!service) {
    // Read at once, before another call can replace it. The two codes tested next are answers
    // about the service, not failures to look at it.
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) return L"not installed";
    if (error == ERROR_SERVICE_MARKED_FOR_DELETE) return L"marked for deletion";
    return L"cannot be looked at, " + SystemErrorText(error);
  }
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.Get(), &status)) return L"cannot be looked at, " + SystemErrorText(GetLastError());
  return StateName(status.dwCurrentState);
}

// LogProductKey compares this text with "not present" to choose its level, so that wording must be
// changed in both places together.
std::wstring ProductKeyStateText() {
  TOwnedKey key;
  const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ | KEY_PROGRAM_VIEW, key.Put());
  if (status == ERROR_SUCCESS) return L"present";
  if (status == ERROR_FILE_NOT_FOUND) return L"not present";
  // Registry functions return their error code instead of setting the thread's last error, so the
  // text is made from status.
  return L"cannot be read, " + SystemErrorText(static_cast<DWORD>(status));
}

void LogServiceStates(const std::vector<std::wstring>& aServices, const wchar_t* aWhen) {
  if (!RunLogOpen()) return;
  for (const std::wstring& name : aServices)
    LogStep(llInfo, L"Services", Format(L"%s %s: %s", {name, aWhen, ServiceStateText(name.c_str())}));
}

// When aFound is false the other results are ignored. The error is shown only for a file that is
// still there, so one that a later attempt overcame does not appear.
void LogProductFile(const wchar_t* aRelativePath, bool aFound, int aAttempts, bool aGone, DWORD aLastError) {
  if (!aFound) {
    LogStep(llInfo, L"Files", Format(L"%s: not present", {aRelativePath}));
  } else if (aGone) {
    LogStep(llInfo, L"Files", Format(L"%s: deleted, attempts: %d", {aRelativePath, aAttempts}));
  } else {
    LogStep(llWarning, L"Files", Format(L"%s: left in place after %d attempts, in use: %s",
                                        {aRelativePath, aAttempts, SystemErrorText(aLastError)}));
  }
}

// aExisted must be taken before the deletion; afterwards a folder just removed would look like one
// that was never there. A single entry left is enough to make the summary a warning, and each such
// entry then gets its own line with its error.
void LogProductFolder(const std::wstring& aFolder, bool aExisted, const TFolderTreeOutcome& aOutcome) {
  if (!aExisted) {
    LogStep(llInfo, L"Folder", OrdinaryPath(aFolder) + L": not present");
    return;
  }
  LogStep(aOutcome.Left.empty() ? llInfo : llWarning, L"Folder",
          Format(L"%s: files deleted: %d, folders removed: %d, left: %d",
                 {OrdinaryPath(aFolder), aOutcome.FilesDeleted, aOutcome.FoldersRemoved, aOutcome.Left.size()}));
  for (const TFolderTreeOutcome::TLeft& left : aOutcome.Left)
    LogStep(llWarning, L"Folder", Format(L"left: %s: %s", {OrdinaryPath(left.Path), SystemErrorText(left.Error)}));
}

// aBefore has to be read before the key is deleted. RegisterUninstall passes an empty text when no
// log is open, and the return here keeps that out of a line.
void LogProductKey(const std::wstring& aBefore) {
  if (!RunLogOpen()) return;
  const std::wstring now = ProductKeyStateText();
  // Anything but a missing key is a warning, including a key that cannot be read, since its
  // removal is then unconfirmed.
  LogStep(now == L"not present" ? llInfo : llWarning, L"Uninstall key",
          Format(L"HKLM\\%s: %s before, %s now", {kProductKey, aBefore, now}));
}

// The order of the cases matters: the pending folder is a special case of a folder and must be
// tested first. Both folder cases ignore MovedTo and MoveError, which only tell the two file cases
// apart.
void LogLeftover(const TLeftover& aLeftover) {
  const std::wstring path = OrdinaryPath(aLeftover.Path);
  std::wstring text;
  if (aLeftover.IsFolder && aLeftover.DeleteError == ERROR_DELETE_PENDING) {
    text = path + L"\\: removed, but its name stays while another program holds it open (" +
           SystemErrorText(aLeftover.DeleteError) +
           L"); the name goes when that program lets go, and the restart removes the folder if it is empty by then";
    if (aLeftover.HeldBy.empty()) text += L"; the system does not name the program";
  } else if (aLeftover.IsFolder) {
    text = path + L"\\: not removed (" + SystemErrorText(aLeftover.DeleteError) +
           L"); removed at the next restart if it is empty by then";
  } else if (!aLeftover.MovedTo.empty()) {
    text = path + L": in use (" + SystemErrorText(aLeftover.DeleteError) + L"); moved to " +
           OrdinaryPath(aLeftover.MovedTo) + L", deleted there at the next restart";
  } else {
    // Two errors are given because both the deletion and the move failed. The scheduled deletion
    // goes by path, so a file that a new installation puts there before the restart would be
    // deleted in its place.
    text = path + L": in use (" + SystemErrorText(aLeftover.DeleteError) + L") and cannot be moved (" +
           SystemErrorText(aLeftover.MoveError) +
           L"); deleted at the next restart by its path: restart before installing the product again";
  }
  // Holders are added whichever case applied, one clause for each; an empty list adds nothing.
  for (const std::wstring& holder : aLeftover.HeldBy) text += L"; held by " + holder;
  LogStep(llWarning, L"Restart", text);
}

void LogNotScheduled(const std::wstring& aPath, bool aIsFolder, const std::wstring& aWho,
                     const std::wstring& aOpenFolder) {
  LogStep(llError, L"Restart",
          OrdinaryPath(aPath) + (aIsFolder ? L"\\" : L"") + L": not deleted, and not scheduled for the restart: " + aWho +
              L" may change the folder " + OrdinaryPath(aOpenFolder) +
              L", so by the restart the path may lead elsewhere; it stays");
}

// An empty aMovedTo stands for a failed move, and only then is aMoveError used.
void LogUninstallerPart(const std::wstring& aPart, const std::wstring& aMovedTo, DWORD aMoveError) {
  if (aMovedTo.empty())
    LogStep(llWarning, L"Uninstaller", OrdinaryPath(aPart) + L": cannot be moved out of the product folder (" +
                                           SystemErrorText(aMoveError) + L")");
  else
    LogStep(llInfo, L"Uninstaller", OrdinaryPath(aPart) + L": moved to " + OrdinaryPath(aMovedTo));
}

void LogPrivateFolder(const std::wstring& aFolder, DWORD aError) {
  if (aError == 0)
    LogStep(llInfo, L"Restart", OrdinaryPath(aFolder) + L"\\: the run's private folder, deleted with what it holds"
                                                        L" at the next restart");
  else
    LogStep(llWarning, L"Restart", OrdinaryPath(aFolder) + L"\\: the run's private folder cannot be scheduled for"
                                                           L" deletion (" + SystemErrorText(aError) + L")");
}
