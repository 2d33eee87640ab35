// The program ships as a 32-bit process. Its 64-bit twin, which the tests run,
// asks explicitly for the machine locations that a 32-bit process sees; this is
// the one place that choice is made.
#pragma once

#include <windows.h>
#include <shlobj.h>

#ifdef _WIN64
inline constexpr REGSAM KEY_PROGRAM_VIEW = KEY_WOW64_32KEY;
inline constexpr WORD CSIDL_PROGRAM_FILES_OF_PROGRAM = CSIDL_PROGRAM_FILESX86;
#else
inline constexpr REGSAM KEY_PROGRAM_VIEW = 0;
inline constexpr WORD CSIDL_PROGRAM_FILES_OF_PROGRAM = CSIDL_PROGRAM_FILES;
#endif
