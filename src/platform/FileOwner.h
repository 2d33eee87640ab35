// Who owns a file or folder, and whether that owner may be trusted by a run
// with administrator rights: the system, the administrators, or the user who
// runs the program (who gains nothing by it). Anything else was made by
// someone else, who keeps the right to change it after the program checked it.
// Folders on a path the restart deletes by follow a stricter rule of their
// own (OtherWhoMayChangeFolder).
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
// the Administrators group and TrustedInstaller; the user who runs this
// process only as RunAccountTrustedWithFolders says) who may change what the
// name of an entry in the folder held by aFolder (opened with READ_CONTROL)
// leads to: its owner, or an account that an allow entry of its access list
// (of any kind: plain, object, conditional) grants, on the folder itself, the
// right to add, delete or rename entries in it, to delete or rename it, or to
// change its access list or owner. That account's name ("DOMAIN\name" or
// "S-1-..."); empty when there is none. A list that cannot be read, and a
// folder with no list at all, count as open to everyone.
//
// A folder above those entries is judged with aWhat == fcWayThrough: only
// what lets someone put another folder where the next one down is counts
// (deleting or renaming what it holds, deleting or renaming it, changing its
// access list or owner); adding an entry takes no one's place.
enum TFolderChange { fcEntries, fcWayThrough };
std::wstring OtherWhoMayChangeFolder(HANDLE aFolder, TFolderChange aWhat = fcEntries);
// The judge behind it, on an owner and an access list as read (aList null: no
// list, open to everyone), with aAlsoTrusted (null: nobody) trusted beside the
// three. Entries only passed on to what is made inside (inherit-only) give
// nothing on the folder; deny entries only take away, so they open nothing
// and are not needed to judge; a conditional entry counts whatever its
// condition, which may hold for anyone; an entry too short for what its kind
// holds counts as open to everyone.
std::wstring OtherWhoMayChange(PSID aOwner, const ACL* aList, PSID aAlsoTrusted, TFolderChange aWhat = fcEntries);
// The user who runs this process where that user is trusted with folders (as
// a security identifier's bytes), empty where not. Not where an
// administrator's programs run both elevated and not, as on Windows with
// user account control: the ones that do not run elevated run as that user
// too, and an ordinary program must not change a folder the run relies on
// (the private folder keeps them out the same way: its list names only the
// system and the Administrators group). Only where the user owns the Windows
// folder itself: whoever runs as that user may change the system already,
// and trusting them there gives nothing away. So it is under Wine, where
// every file is owned by the one account Wine runs programs as, and a
// refusal of that account would refuse every folder.
std::vector<BYTE> RunAccountTrustedWithFolders();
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
