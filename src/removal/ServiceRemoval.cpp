/*
 * Stops and deletes a list of Windows services, and separately reports which names the service
 * manager still lists. The removal works in passes: open, request stop, wait, pause, delete, with
 * each pass finished for the whole list before the next begins. The handles opened in the first
 * pass serve the later ones, and a failure to open, stop or delete throws through RaiseNotRemoved,
 * which ends the remaining passes.
 */
#include "ServiceRemoval.h"

#include "Handles.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

namespace {

struct TService {
  std::wstring Name;
  TOwnedServiceHandle Handle;
};

[[noreturn]] void RaiseNotRemoved(const std::wstring& aName, const std::wstring& aReason) {
  throw Exception(Format(rs_err_ServiceNotRemoved.c_str(), {aName}) + L"\r\n" + aReason);
}

[[noreturn]] void RaiseNotRemoved(const std::wstring& aName, DWORD aErrorCode) {
  RaiseNotRemoved(aName, EOSError(aErrorCode).Message());
}

SERVICE_STATUS Status(const TService& aService) {
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(aService.Handle.Get(), &status)) RaiseNotRemoved(aService.Name, GetLastError());
  return status;
}

bool IsPending(DWORD aState) {
  return aState == SERVICE_START_PENDING || aState == SERVICE_STOP_PENDING || aState == SERVICE_CONTINUE_PENDING ||
         aState == SERVICE_PAUSE_PENDING;
}

[[noreturn]] void RaiseNotResponding(const TService& aService, DWORD aState, DWORD aWaitCeilingMs) {
  RaiseNotRemoved(aService.Name, ServiceNotRespondingText(aService.Name, aState, aWaitCeilingMs));
}

// Waits, by the service controller's rule, while the service is in any
// pending state, and returns the state it settles in.
SERVICE_STATUS WaitUntilSettled(const TService& aService, DWORD aWaitCeilingMs) {
  SERVICE_STATUS status;
  if (!WaitOutPending([&] { return Status(aService); }, IsPending, aWaitCeilingMs, status))
    RaiseNotResponding(aService, status.dwCurrentState, aWaitCeilingMs);
  return status;
}

void RequestStop(const TService& aService, DWORD aWaitCeilingMs) {
  // A service that is starting cannot take a stop request before it has started.
  if (WaitUntilSettled(aService, aWaitCeilingMs).dwCurrentState == SERVICE_STOPPED) return;
  SERVICE_STATUS status{};
  if (!ControlService(aService.Handle.Get(), SERVICE_CONTROL_STOP, &status)) {
    DWORD error = GetLastError();
    if (error != ERROR_SERVICE_NOT_ACTIVE) RaiseNotRemoved(aService.Name, error);  // it stopped meanwhile
  }
}

// The error is given SERVICE_STOP_PENDING, not the state found, so a service that settled back in
// SERVICE_RUNNING is reported as one that did not finish stopping.
void WaitForStopped(const TService& aService, DWORD aWaitCeilingMs) {
  SERVICE_STATUS status = WaitUntilSettled(aService, aWaitCeilingMs);
  // Settled, but not stopped: it took the request and went on running.
  if (status.dwCurrentState != SERVICE_STOPPED) RaiseNotResponding(aService, SERVICE_STOP_PENDING, aWaitCeilingMs);
}

void Delete(const TService& aService) {
  if (DeleteService(aService.Handle.Get())) return;
  DWORD error = GetLastError();
  // A deletion requested earlier and still waiting for open handles to close counts as success.
  if (error != ERROR_SERVICE_MARKED_FOR_DELETE) RaiseNotRemoved(aService.Name, error);
}

// The error text needs a service name even when the manager itself cannot be opened, so the caller
// lends the first of its list, which must not be empty.
TOwnedServiceHandle Manager(const std::wstring& aFirstName) {
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) RaiseNotRemoved(aFirstName, GetLastError());
  return manager;
}

}  // namespace

void StopAndDeleteServices(const std::vector<std::wstring>& aNames, DWORD aWaitCeilingMs) {
  if (aNames.empty()) return;
  TOwnedServiceHandle manager = Manager(aNames.front());
  // These handles stay open until the function returns, and Windows removes a deleted service only
  // after its last handle closes.
  std::vector<TService> found;
  for (const std::wstring& name : aNames) {
    // Asking for all three rights at once makes a missing one fail here, before any service has
    // been stopped.
    TOwnedServiceHandle handle(OpenServiceW(manager.Get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (handle) {
      found.push_back({name, std::move(handle)});
      continue;
    }
    // Only a service that does not exist is gone; one we may not open is there.
    DWORD error = GetLastError();
    if (error != ERROR_SERVICE_DOES_NOT_EXIST) RaiseNotRemoved(name, error);
  }
  for (const TService& service : found) RequestStop(service, aWaitCeilingMs);
  for (const TService& service : found) WaitForStopped(service, aWaitCeilingMs);
  if (!found.empty()) Sleep(ServiceAfterStopPauseMs);
  for (const TService& service : found) Delete(service);
}

std::vector<std::wstring> ServicesStillListed(const std::vector<std::wstring>& aNames, DWORD aWaitMs) {
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  auto listed = [&](const std::wstring& aName) {
    TOwnedServiceHandle service(OpenServiceW(manager.Get(), aName.c_str(), SERVICE_QUERY_STATUS));
    // Only a definite absence counts as gone; a refusal such as access denied keeps the name
    // listed.
    return service || GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST;
  };
  std::vector<std::wstring> stay;
  // Taken once, so aWaitMs is one budget for the whole list: if the first name uses up 5000 ms,
  // the second is checked without a wait.
  const ULONGLONG start = GetTickCount64();
  for (const std::wstring& name : aNames) {
    while (listed(name) && GetTickCount64() - start < aWaitMs) Sleep(ServiceStatePollMs);
    if (listed(name)) stay.push_back(name);
  }
  return stay;
}
