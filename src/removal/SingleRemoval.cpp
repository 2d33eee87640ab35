/*
 * Tries once, without waiting, for a machine-wide mutex and releases it on destruction.
 */
#include "SingleRemoval.h"

#include <windows.h>

#include "SysUtils.h"

TSingleRemoval::TSingleRemoval() {
  FMutex.Reset(CreateMutexW(nullptr, FALSE, kRemovalMutexName));
  if (!FMutex) RaiseLastOSError(GetLastError());
  const DWORD wait = WaitForSingleObject(FMutex.Get(), 0);
  if (wait == WAIT_FAILED) RaiseLastOSError(GetLastError());
  FAcquired = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

// Must run on the constructing thread, since Windows ties mutex ownership to a thread.
TSingleRemoval::~TSingleRemoval() {
  if (FAcquired) ReleaseMutex(FMutex.Get());
}
