#include "RunProcess.h"

#include "Processes.h"
#include "SysUtils.h"
#include "uSetup.h"

namespace {
// Without waiting: a short grace so that a program that ends at once has done so.
constexpr DWORD NoWaitGraceMs = 1000;
}  // namespace

int RunProcess(const std::wstring& ACommandLine, WORD AShowWindow, DWORD ACreationFlags, bool AWait) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = AShowWindow;
  const TStartedProcess started = StartProcess(
      ACommandLine, {.CreationFlags = ACreationFlags, .InheritHandles = true, .StartupInfo = &startup});
  if (!started) RaiseLastOSError(GetLastError());
  const HANDLE process = started.Process.Get();
  if (!AWait) {
    WaitForSingleObject(process, NoWaitGraceMs);
    return static_cast<int>(started.ProcessId);
  }
  // Waiting on the handle rather than polling the exit code tells a program
  // that ends with code 259 (STILL_ACTIVE) from one that still runs.
  DWORD waited = WaitForSingleObject(process, RunProcessWaitCeilingMs);
  if (waited == WAIT_FAILED) RaiseLastOSError(GetLastError());
  if (waited != WAIT_OBJECT_0)
    throw Exception(Format(rs_err_ProcessNotResponding.c_str(), {ACommandLine, RunProcessWaitCeilingMs / 1000}));
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process, &exitCode)) RaiseLastOSError(GetLastError());
  return static_cast<int>(exitCode);
}
