// Starting another program: its process and thread handles owned, so every
// path that starts one closes them.
#pragma once

#include <windows.h>

#include <string>

#include "Handles.h"

struct TStartedProcess {
  TOwnedKernelHandle Process;  // none for a Linux program started under Wine
  TOwnedKernelHandle Thread;
  DWORD ProcessId = 0;
  bool Started = false;
  explicit operator bool() const { return Started; }
};

// Starts aCommandLine (the program's path first, quoted where needed) with the
// caller's console, folder and environment, inheriting no handles. aProgram,
// when given, names the program file exactly, so a file without the ".exe"
// extension runs too. On failure the result is empty and the thread's last
// error says why. aCreationFlags go to the system as they stand.
TStartedProcess StartProcess(const std::wstring& aCommandLine, const wchar_t* aProgram = nullptr,
                             DWORD aCreationFlags = 0);
