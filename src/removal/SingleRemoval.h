// One removal at a time on this machine: a named mutex that the run holds
// from before it touches anything until it ends.
#pragma once

#include "Handles.h"

// The mutex's name. In the global namespace, so that runs in different
// sessions (a deployment tool's service and a person at the console) see
// each other; only administrators and services may create objects there, so
// a user cannot hold it to keep the product from being removed.
inline constexpr const wchar_t* kRemovalMutexName = L"Global\\Corvane Suite removal";

class TSingleRemoval {
public:
  // Takes the mutex when no other run holds it. A run that ended without
  // letting go (it was killed) leaves it to the next. Raises the OS error
  // when the system refuses the mutex itself.
  TSingleRemoval();
  // Lets go of the mutex when this run holds it.
  ~TSingleRemoval();
  TSingleRemoval(const TSingleRemoval&) = delete;
  TSingleRemoval& operator=(const TSingleRemoval&) = delete;

  // False while another run holds it.
  bool Acquired() const { return FAcquired; }

private:
  TOwnedKernelHandle FMutex;
  bool FAcquired = false;
};
