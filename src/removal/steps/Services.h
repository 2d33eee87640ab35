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
#include "common/RemovalStep.h"

// The limits of the waits on each service (ServiceControl.h): the longest
// quiet spell between two signs of progress, and the time in all from the
// moment the service was first found.
struct TServiceWaits {
  DWORD NoProgressMs = ServiceWaitCeilingMs;
  DWORD OverallMs = ServiceWaitLimitMs;
};

// Stops each service of aNames that is not stopped and deletes it; a service
// that does not exist is skipped. A stop request goes to every running or
// paused service, in the order given, before any of them is waited for, so a
// pair goes down together; a service in a pending state is let finish that
// step first. Waiting is bounded like the service controller's: a service that
// shows no progress for aWaits.NoProgressMs, or has not settled
// aWaits.OverallMs after it was found however steadily it progresses, is
// given up on and counts as not stopped.
//
// Raises an Exception that names the service and gives the reason (the system's
// error, or the wait given up) when a service cannot be opened, refuses the
// stop request, does not stop, or cannot be deleted. What was done before
// stays done; the services after it are not touched. Returns how many
// services it found, each of which it has stopped and deleted.
int StopAndDeleteServices(const std::vector<std::wstring>& aNames, const TServiceWaits& aWaits = {});

// The services of aNames that the manager lists now, in whatever state.
std::vector<std::wstring> ServicesStillListed(const std::vector<std::wstring>& aNames);

// The services of aNames that the manager still lists and that the system says
// are marked for deletion (ERROR_SERVICE_MARKED_FOR_DELETE), after waiting up
// to aWaitMs for those to go. A deleted service goes once it has stopped and
// the last handle to it is closed; one that stays is held open by some other
// program and goes at the next restart. A service listed without that mark
// (never deleted, or made anew meanwhile) is not among them: nothing will take
// it off.
std::vector<std::wstring> ServicesMarkedForDeletion(const std::vector<std::wstring>& aNames, DWORD aWaitMs = 5000);

// A service as the service control manager reports it now, for the log:
// "running", "stopped", "not installed", "marked for deletion"...
std::wstring ServiceStateText(const wchar_t* aServiceName);

// The step that stops and deletes the product's services, logging their
// states before and after; its part of the last check is each service that
// the manager still lists, unless the run found it marked for deletion.
extern const TRemovalStep kStopServicesStep;
// Runs after the product's folder, which gives the services time to go: the
// services that only the next restart drops (ServicesMarkedForDeletion).
extern const TRemovalStep kServicesLeftStep;
