// Taking the product's services off the machine whatever state an earlier run,
// an administrator or a crash left them in. Each service is looked up, stopped
// and deleted on its own, from its live state: one that is already gone is no
// reason to leave the other in place, and a start type of "disabled" says
// nothing about whether a service runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ServiceControl.h"

// Stops each service of aNames that is not stopped and deletes it; a service
// that does not exist is skipped. A stop request goes to every running or
// paused service, in the order given, before any of them is waited for, so a
// pair goes down together; a service in a pending state is let finish that
// step first. Waiting is bounded like the service controller's: a service that
// shows no progress for aWaitCeilingMs is given up on.
//
// Raises an Exception that names the service and gives the reason (the system's
// error, or the wait given up) when a service cannot be opened, refuses the
// stop request, does not stop, or cannot be deleted. What was done before
// stays done; the services after it are not touched.
void StopAndDeleteServices(const std::vector<std::wstring>& aNames, DWORD aWaitCeilingMs = ServiceWaitCeilingMs);

// The services of aNames that the manager still lists, after waiting up to
// aWaitMs for deleted ones to go. A deleted service goes once it has stopped
// and the last handle to it is closed; one that stays is held open by some
// other program and goes at the next restart.
std::vector<std::wstring> ServicesStillListed(const std::vector<std::wstring>& aNames, DWORD aWaitMs = 5000);
