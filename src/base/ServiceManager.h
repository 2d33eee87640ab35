// The run's one connection to the service manager. Each connection is a bind
// of its own to the manager (on Wine a new RPC connection, some 10 ms), so
// every step that asks the manager, on whichever thread, shares this one.
#pragma once

#include <windows.h>

// The manager's handle (SC_MANAGER_CONNECT), opened on the first call and
// kept open until the program ends. Null when the manager cannot be opened,
// with the system's reason as the thread's last error; a failure is not
// kept, so the next call tries again. Safe to call from any thread; a caller
// never closes the handle.
SC_HANDLE SharedServiceManager();

// Test double seam: how the connection is opened (null puts back the
// system's OpenSCManagerW with SC_MANAGER_CONNECT). Closes the connection
// kept so far, so the next call opens anew; no other thread may be using it.
// Returns the opener it replaces.
using TServiceManagerOpener = SC_HANDLE (*)();
TServiceManagerOpener SetServiceManagerOpener(TServiceManagerOpener aOpener);
