#include "Processes.h"

TStartedProcess StartProcess(const std::wstring& aCommandLine, const wchar_t* aProgram, DWORD aCreationFlags) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring line = aCommandLine;  // CreateProcessW may write into it
  TStartedProcess started;
  if (!CreateProcessW(aProgram, line.data(), nullptr, nullptr, FALSE, aCreationFlags, nullptr, nullptr, &startup,
                      &info))
    return started;
  started.Process.Reset(info.hProcess);
  started.Thread.Reset(info.hThread);
  started.ProcessId = info.dwProcessId;
  started.Started = true;
  return started;
}
