#include "common/RunLog.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "BaseLogFile.h"
#include "BaseLogger.h"
#include "FileOwner.h"
#include "SysUtils.h"
#include "uModuleInfo.h"

namespace {

std::atomic<bool> GRunLogOpen{false};
// The open log's writer for the lines after the logger's shutdown. Set before
// the removal's worker starts and read after it has ended, on the main thread.
TInterfaceRef<ILogWriter> GRunLogWriter;

// "DOMAIN\name" of the process's user; "unknown" when the system does not say.
std::wstring UserName() {
  std::vector<BYTE> sid = ProcessUserSid();
  return sid.empty() ? L"unknown" : AccountName(sid.data());
}

std::wstring QuotedArguments() {
  std::wstring text;
  for (const std::wstring& argument : CommandLineArguments())
    text += (text.empty() ? L"\"" : L" \"") + argument + L"\"";
  return text.empty() ? L"none" : text;
}

}  // namespace

void OpenRunLog(const std::wstring& aFileName, const TLogFolderCheck& aCheckFolder) {
  TInterfaceRef<ILogWriter> writer(new TBaseLogFileWriter(aFileName, L"uninstall", aCheckFolder));
  InterfaceCast<IBaseLogger>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogger::IID))
      ->AddWriter(writer);
  GRunLogWriter = writer;
  GRunLogOpen = true;
}

void LogRunEnd(const std::wstring& aShutdownFailure, int aExitCode) noexcept {
  try {
    if (!GRunLogWriter) return;
    auto write = [](TLoggerLevel aLevel, const wchar_t* aStep, const std::wstring& aText) {
      GRunLogWriter->WriteMessage(aStep + std::wstring(1, kLogStepSeparator) + aText, aLevel);
    };
    if (!aShutdownFailure.empty()) write(llError, L"Failure", L"the program's shutdown failed: " + aShutdownFailure);
    write(llInfo, L"Exit", Format(L"exit code %d", {aExitCode}));
  } catch (...) {
    // A line that cannot be written is dropped, as every other log line.
  }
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

std::wstring DateTimeWithOffsetText(const SYSTEMTIME& aLocal, int aOffsetMinutes) {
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
  auto ticks = [](const FILETIME& aTime) {
    return static_cast<int64_t>((static_cast<uint64_t>(aTime.dwHighDateTime) << 32) | aTime.dwLowDateTime);
  };
  constexpr int64_t kTicksPerMinute = 60LL * 10000000;
  const int64_t difference = ticks(localFile) - ticks(utcFile);
  // The local reading keeps the milliseconds but not the ticks below them.
  const int64_t minutes = (difference + (difference < 0 ? -kTicksPerMinute : kTicksPerMinute) / 2) / kTicksPerMinute;
  return DateTimeWithOffsetText(local, static_cast<int>(minutes));
}

std::wstring SystemErrorText(DWORD aErrorCode) {
  return L"system error " + std::to_wstring(aErrorCode) + L": " + SysErrorMessage(aErrorCode);
}
