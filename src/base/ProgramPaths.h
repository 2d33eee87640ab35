// Where things are and what the system is: special folders, the program's own
// file, the Windows version and a service's state. Each call asks the system
// afresh (a service's state through the run's one connection to the service
// manager, ServiceManager.h); folder paths always end in one backslash.
#pragma once

#include <windows.h>

#include <string>

#include "SysUtils.h"

// The special folder named by aCSIDL, created when missing, always a full
// path. A folder the shell cannot give is replaced by the user's
// application-data folder (asked once); when that cannot be had either, raises
// the OS error of the last answer.
std::wstring GetSpecialFolder(WORD aCSIDL);
// The special folder named by aCSIDL, created when missing, and nothing in
// its place: raises the OS error when the shell cannot give it. For callers
// that delete what they find there.
std::wstring GetSpecialFolderOrRaise(WORD aCSIDL);
// The program's full path; with aNameOnly its file name without extension.
std::wstring GetProgramName(bool aNameOnly = false);
// The program's folder.
std::wstring GetProgramPath();
// Test double seam: where GetProgramName asks for the program's path (the
// system's GetModuleFileNameW; null puts it back). Wine starts no program
// whose path is longer than MAX_PATH, which Windows can, so tests of longer
// paths put a double here. Returns the source it replaces.
TModuleFileNameSource SetModuleFileNameSource(TModuleFileNameSource aSource);
// How the shell answers for a special folder (SHGetSpecialFolderPathW's form).
using TSpecialFolderSource = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);
// Test double seam: where the special folders are asked for (the shell's
// SHGetSpecialFolderPathW; null puts it back). A folder registered without
// its drive makes Wine's shell create what it names on the current drive, so
// tests of answers that are no full path put a double here. Returns the
// source it replaces.
TSpecialFolderSource SetSpecialFolderSource(TSpecialFolderSource aSource);
void GetOSVersionInfo(OSVERSIONINFOW& aInfo);
// Kept for the installer, which shares this library; the removal program runs
// on Windows Vista and later only and asks neither.
bool IsVistaOrLater();
// The service's current-state code (SERVICE_STOPPED ... SERVICE_PAUSED), or -1
// when the service cannot be looked at or its status cannot be read.
int GetServiceStatus(const std::wstring& aServiceName);
