// One removal at a time on this machine. The lock is a file in the Windows
// folder that the run holds open without sharing from before it touches
// anything until it ends:
// - only administrators and the system may create files in that folder, and
//   the lock file's access list, set when it is made, lets nobody else open
//   it for reading, writing or deleting; ordinary users can at most read its
//   attributes, which no sharing rule counts, so they can neither make it
//   first nor hold it;
// - no name in the system's object namespace is used, where any user may
//   create a mutex, an event or anything else under any name first;
// - a run that ends, however it ends (killed too), lets go with its handle.
// The file stays between runs: a deleted file that some program still holds
// for its attributes stays "delete pending", and every open of it fails,
// until that program lets go; a file that stays cannot be held that way.
#pragma once

#include <string>

#include "Handles.h"

// The lock file's name in the Windows folder.
inline constexpr const wchar_t* kRemovalLockName = L"Corvane Suite removal.lock";

// The lock file's path: in the Windows folder of the machine (not a
// terminal-server user's own).
std::wstring RemovalLockPath();

class TSingleRemoval {
public:
  // Takes the lock when no other run holds it. Raises the OS error when the
  // lock cannot be had for any other reason (1920, "cannot be accessed",
  // when anything but a plain file stands in its place).
  TSingleRemoval();
  TSingleRemoval(const TSingleRemoval&) = delete;
  TSingleRemoval& operator=(const TSingleRemoval&) = delete;

  // False while another run holds it.
  bool Acquired() const { return static_cast<bool>(FLock); }

private:
  TOwnedKernelHandle FLock;
};
