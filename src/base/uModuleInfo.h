// The running module's name and file version, as the module-information
// service reports them.
#pragma once

#include <string>

// The running module's full file name; with aShort only the bare name, without
// folder and extension. Raises the OS error when the system reports one.
std::wstring ModuleName(bool aShort);
// The "FileVersion" text of the running module's file, or empty for a file
// without version information.
std::wstring ModuleVersion();
