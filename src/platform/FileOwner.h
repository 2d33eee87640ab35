// Who owns a file or folder, and whether that owner may be trusted by a run
// with administrator rights: the system, the administrators, or the user who
// runs the program (who gains nothing by it). Anything else was made by
// someone else, who keeps the right to change it after the program checked it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Handles.h"

// The owner of the object held by aHandle (opened with READ_CONTROL), as the
// bytes of its security identifier; empty when the system does not say.
std::vector<BYTE> OwnerOf(HANDLE aHandle);
// The security identifier of the user who runs this process; empty when the
// system does not say.
std::vector<BYTE> ProcessUserSid();
// A well-known security identifier's bytes. Raises the OS error.
std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE aType);
// Whether aOwner is the local system account, the Administrators group or the
// user who runs this process.
bool IsSystemAdministratorsOrUser(PSID aOwner);
// Someone other than the accounts a removal trusts with a folder (the system,
// the Administrators group, TrustedInstaller and the user who runs this
// process) who may change what the name of an entry in the folder held by
// aFolder (opened with READ_CONTROL) leads to: its owner, or an account its
// access list grants the right to add, delete or rename entries in it, to
// delete or rename it, or to change its access list or owner. That account's
// name ("DOMAIN\name" or "S-1-..."); empty when there is none. A list that
// cannot be read, and a folder with no list at all, count as open to
// everyone.
std::wstring OtherWhoMayChangeFolder(HANDLE aFolder);
// "DOMAIN\name" of a security identifier, or its "S-1-..." form when the
// system knows no name for it.
std::wstring AccountName(PSID aSid);

// A security descriptor for a file that only the trusted accounts above may
// reach: a protected access list (nothing inherited from the folder) granting
// full control to the system, the Administrators group and the user who runs
// this process. For files made in a folder someone else may have made, whose
// inheritable entries could let that account read or rewrite them. A
// LocalAlloc'd descriptor; raises the OS error.
TOwnedLocalMemory SystemAdministratorsAndUserOnly();
