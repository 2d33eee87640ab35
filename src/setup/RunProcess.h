// Starting a program from the toolkit, and waiting for it.
#pragma once

#include <windows.h>

#include <string>

// How long RunProcess waits for a program to end before it gives up.
constexpr DWORD RunProcessWaitCeilingMs = 5 * 60 * 1000;

// Starts ACommandLine (its first token names the program) with the window
// shown as AShowWindow, the creation flags given, handle inheritance on, and
// the caller's environment and folder. With AWait, waits for the program to
// end and returns its exit code; raises rs_err_ProcessNotResponding when it
// has not ended within RunProcessWaitCeilingMs. Without AWait, gives the
// program up to a second and returns its process identifier. Raises the OS
// error when the program cannot be started or its exit code read.
int RunProcess(const std::wstring& ACommandLine, WORD AShowWindow, DWORD ACreationFlags, bool AWait);
