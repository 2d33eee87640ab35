// The run's private folder: where the parts that cannot be deleted while the
// run lasts (its own program file, a product file that another program holds
// or runs from) wait for the next restart. The folder is made new by
// this run beside the product folder, under a name drawn from the system's
// random source, with an access list set at creation that lets only the
// system and the administrators in. Nothing in it can be swapped, planted or
// renamed by anyone else, so what the run schedules there for the restart is
// what it put there, and no later installation can ever reuse those names.
#pragma once

#include <windows.h>

#include <string>

#include "Handles.h"

class TPrivateFolder {
public:
  // aProductFolder in the extended-length form; the private folder is made in
  // the folder that holds it, on the same volume, so that moving a part into
  // it is a rename, which the system allows for a running program's file.
  explicit TPrivateFolder(std::wstring aProductFolder);
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  // Moves the entry held by aEntry (opened with DELETE, relative to the
  // folder it was listed in) into the private folder, which is made at the
  // first move, under a name of its own: a rename through the two handles,
  // with no path looked up on the way, within the bound of a call that may
  // wait for another program (BoundedCall.h). aPath only names it. Returns
  // the new path (extended-length form); empty when the system refuses the
  // move, its reason then in aError (a part on another volume, a rename held
  // up past the bound: kBoundedCallHeldError, something else than the opened
  // entry arriving, which stays in the private folder, logged and not
  // scheduled: kEntryChangedError).
  std::wstring MoveIn(HANDLE aEntry, const std::wstring& aPath, DWORD& aError);

  // The folder's path in the extended-length form, without a trailing "\";
  // empty while nothing was moved in.
  const std::wstring& Path() const { return FPath; }

  // Schedules the folder itself for deletion at the next restart, after
  // everything moved into it (each part is scheduled as it comes in); an empty
  // one is removed at once, and Path() is then empty again. A folder that
  // stays is logged, scheduled or not. The system's error, 0 when scheduled
  // or when there is no folder.
  DWORD ScheduleForRestart();

private:
  std::wstring FProductFolder;
  std::wstring FPath;
  // Held from the call that made the folder to the run's end: every move
  // names it as the rename's root, so no one can put anything in its place.
  TOwnedKernelHandle FFolder;
  int FMoved = 0;
};

// The folder's security: a protected access list (nothing inherited) granting
// full control to the system and the Administrators group only, and, where
// the system has integrity labels, a high label that keeps programs of a
// lower level from writing to it. A LocalAlloc'd security descriptor; raises
// the OS error.
TOwnedLocalMemory PrivateFolderSecurity(bool aWithLabel = true);
