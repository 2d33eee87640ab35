/*
 * Wraps CreateProcessW so that both returned handles pass straight into owners and a failed start
 * comes back as an empty result.
 */
#include "Processes.h"

TStartedProcess StartProcess(const std::wstring& aCommandLine, const TStartOptions& aOptions) {
  STARTUPINFOW plain{};
  plain.cb = sizeof(plain);
  PROCESS_INFORMATION info{};
  std::wstring line = aCommandLine;  // CreateProcessW may write into it
  TStartedProcess started;
  if (!CreateProcessW(aOptions.Program, line.data(), nullptr, nullptr, aOptions.InheritHandles, aOptions.CreationFlags,
                      nullptr, aOptions.Folder, aOptions.StartupInfo ? aOptions.StartupInfo : &plain, &info))
    return started;
  started.Process.Reset(info.hProcess);
  started.Thread.Reset(info.hThread);
  started.ProcessId = info.dwProcessId;
  // Kept apart from the handles, because a successful start can come without a process handle.
  started.Started = true;
  return started;
}
