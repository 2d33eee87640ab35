// Starting another program: its process and thread handles owned, so every
// path that starts one closes them.
#pragma once

#include <windows.h>

#include <string>

#include "Handles.h"

struct TStartedProcess {
  TOwnedKernelHandle Process;  // none for a Linux program started under Wine
  TOwnedKernelHandle Thread;   // for a Linux program under Wine not a handle at all: let go, never closed
  DWORD ProcessId = 0;
  bool Started = false;
  explicit operator bool() const { return Started; }
};

// How a program is started, beyond its command line; each field left as it is
// gives the plain start.
struct TStartOptions {
  const wchar_t* Program = nullptr;  // the program file named exactly, so a file without ".exe" runs too
  DWORD CreationFlags = 0;           // given to the system as they stand
  bool InheritHandles = false;       // the inheritable handles go to the program
  const wchar_t* Folder = nullptr;   // its current folder; the caller's when null
  STARTUPINFOW* StartupInfo = nullptr;  // the caller's own (window, standard handles, attribute list)
};

// Starts aCommandLine (the program's path first, quoted where needed) with the
// caller's environment. On failure the result is empty and the thread's last
// error says why.
TStartedProcess StartProcess(const std::wstring& aCommandLine, const TStartOptions& aOptions);
// The plain start: the caller's console and folder, no handles inherited.
inline TStartedProcess StartProcess(const std::wstring& aCommandLine, const wchar_t* aProgram = nullptr,
                                    DWORD aCreationFlags = 0) {
  return StartProcess(aCommandLine, TStartOptions{.Program = aProgram, .CreationFlags = aCreationFlags});
}
