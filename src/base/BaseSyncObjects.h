// The library's lock: a thin owner of the system's critical section.
#pragma once

#include <windows.h>

#include "Objects.h"

// Re-entrant for the thread that holds it, as the system's critical section
// is; every Lock needs its Unlock (TCriticalSectionGuard pairs them).
class TCriticalSection : public TObject {
public:
  TCriticalSection() { InitializeCriticalSection(&CS); }
  ~TCriticalSection() override { DeleteCriticalSection(&CS); }

  void Lock() { EnterCriticalSection(&CS); }
  void Unlock() { LeaveCriticalSection(&CS); }

private:
  CRITICAL_SECTION CS;
};

// Holds a TCriticalSection for one scope, released also when the scope is left by an exception.
class TCriticalSectionGuard {
public:
  explicit TCriticalSectionGuard(TCriticalSection& aLock) : FLock(aLock) { FLock.Lock(); }
  ~TCriticalSectionGuard() { FLock.Unlock(); }
  TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
  TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
  TCriticalSection& FLock;
};
