// What the run itself must keep out of the product folder, which it deletes:
// the log file that "/log" names, and the program's own current folder.
// "Inside" is decided by identity (FileIdentity.h): what was opened is the
// product folder, or a folder above it is, whatever spelling led there.
#pragma once

#include <optional>

#include "BaseLogFile.h"
#include "FileIdentity.h"
#include "SysUtils.h"

// The product folder's identity now; none when it does not exist (then
// nothing lies inside it) or the system cannot name the Program Files folder.
std::optional<TFileIdentity> ProductFolderIdentity();

// Raised by the check below: the log's path leads into the product folder.
class ELogInProductFolder : public Exception {
public:
  using Exception::Exception;
};

// The log opener's check (TLogFolderCheck) for the log aLogFile: it raises
// ELogInProductFolder, in the run's words, at the product folder as aProduct
// identifies it. With no product folder, no check.
TLogFolderCheck ProductFolderRefusal(const std::optional<TFileIdentity>& aProduct, const std::wstring& aLogFile);

// Moves the process's current folder to the system folder when it is the
// product folder or lies below it (the list of installed programs may start
// the program there), so that the process itself holds no folder that the
// removal takes off.
void LeaveProductFolder(const std::optional<TFileIdentity>& aProduct);
