#include "steps/Services.h"

#include <algorithm>

#include "BaseLogFile.h"
#include "Handles.h"
#include "ServiceManager.h"
#include "SysUtils.h"
#include "common/RunLog.h"
#include "common/StepProgress.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"

namespace {

struct TService {
  std::wstring Name;
  TOwnedServiceHandle Handle;
  ULONGLONG FoundAt;       // GetTickCount64's value when it was found
  ULONGLONG WaitDeadline;  // GetTickCount64's value after which its waits give up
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

[[noreturn]] void RaiseNotResponding(const TService& aService, DWORD aState, TPendingOutcome aOutcome,
                                     const TServiceWaits& aWaits) {
  const DWORD waited = aOutcome == poTooLong ? aWaits.OverallMs : aWaits.NoProgressMs;
  RaiseNotRemoved(aService.Name, ServiceNotRespondingText(aService.Name, aState, aOutcome, waited));
}

// The window names the service waited for and how long it has been, from
// the moment it was found: the time its overall limit counts.
void ShowWaitingFor(const TService& aService) {
  if (!StepProgressDue()) return;
  const ULONGLONG seconds = (GetTickCount64() - aService.FoundAt) / 1000;
  ReportStepProgress({Format(rs_setup_ProgressServiceWait.c_str(),
                             {aService.Name, GroupedNumber(static_cast<long long>(seconds))})});
}

// Waits, by the service controller's rule, while the service is in any
// pending state, and returns the state it settles in.
SERVICE_STATUS WaitUntilSettled(const TService& aService, const TServiceWaits& aWaits) {
  SERVICE_STATUS status;
  const TPendingOutcome outcome = WaitOutPending(
      [&] {
        ShowWaitingFor(aService);
        return Status(aService);
      },
      IsPending, aWaits.NoProgressMs, aService.WaitDeadline, status);
  if (outcome != poSettled) RaiseNotResponding(aService, status.dwCurrentState, outcome, aWaits);
  return status;
}

void RequestStop(const TService& aService, const TServiceWaits& aWaits) {
  // A service that is starting cannot take a stop request before it has started.
  if (WaitUntilSettled(aService, aWaits).dwCurrentState == SERVICE_STOPPED) return;
  SERVICE_STATUS status{};
  if (!ControlService(aService.Handle.Get(), SERVICE_CONTROL_STOP, &status)) {
    DWORD error = GetLastError();
    if (error != ERROR_SERVICE_NOT_ACTIVE) RaiseNotRemoved(aService.Name, error);  // it stopped meanwhile
  }
}

void WaitForStopped(const TService& aService, const TServiceWaits& aWaits) {
  SERVICE_STATUS status = WaitUntilSettled(aService, aWaits);
  // Settled, but not stopped: it took the request and went on running.
  if (status.dwCurrentState != SERVICE_STOPPED)
    RaiseNotResponding(aService, SERVICE_STOP_PENDING, poNoProgress, aWaits);
}

void Delete(const TService& aService) {
  if (DeleteService(aService.Handle.Get())) return;
  DWORD error = GetLastError();
  if (error != ERROR_SERVICE_MARKED_FOR_DELETE) RaiseNotRemoved(aService.Name, error);
}

SC_HANDLE Manager(const std::wstring& aFirstName) {
  SC_HANDLE manager = SharedServiceManager();
  if (!manager) RaiseNotRemoved(aFirstName, GetLastError());
  return manager;
}

}  // namespace

int StopAndDeleteServices(const std::vector<std::wstring>& aNames, const TServiceWaits& aWaits) {
  if (aNames.empty()) return 0;
  const SC_HANDLE manager = Manager(aNames.front());
  std::vector<TService> found;
  for (const std::wstring& name : aNames) {
    TOwnedServiceHandle handle(OpenServiceW(manager, name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (handle) {
      const ULONGLONG now = GetTickCount64();
      found.push_back({name, std::move(handle), now, now + aWaits.OverallMs});
      continue;
    }
    // Only a service that does not exist is gone; one we may not open is there.
    DWORD error = GetLastError();
    if (error != ERROR_SERVICE_DOES_NOT_EXIST) RaiseNotRemoved(name, error);
  }
  for (const TService& service : found) RequestStop(service, aWaits);
  for (const TService& service : found) WaitForStopped(service, aWaits);
  if (!found.empty()) Sleep(ServiceAfterStopPauseMs);
  for (const TService& service : found) Delete(service);
  return static_cast<int>(found.size());
}

namespace {

enum TListing { lsGone, lsListed, lsMarkedForDeletion };

TListing Listing(SC_HANDLE aManager, const std::wstring& aName) {
  TOwnedServiceHandle service(OpenServiceW(aManager, aName.c_str(), SERVICE_CHANGE_CONFIG));
  if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? lsGone : lsListed;
  // A change of nothing, so that the system says whether the service is
  // marked for deletion; a service that is not takes it and stays as it was.
  if (ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr))
    return lsListed;
  return GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE ? lsMarkedForDeletion : lsListed;
}

}  // namespace

std::vector<std::wstring> ServicesStillListed(const std::vector<std::wstring>& aNames) {
  // Without the manager nothing can be shown gone: every service counts as listed.
  const SC_HANDLE manager = SharedServiceManager();
  std::vector<std::wstring> listed;
  for (const std::wstring& name : aNames) {
    TOwnedServiceHandle service(OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS));
    if (service || GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST) listed.push_back(name);
  }
  return listed;
}

std::vector<std::wstring> ServicesMarkedForDeletion(const std::vector<std::wstring>& aNames, DWORD aWaitMs) {
  // Without the manager none can be shown marked for deletion.
  const SC_HANDLE manager = SharedServiceManager();
  std::vector<std::wstring> marked;
  const ULONGLONG start = GetTickCount64();
  for (const std::wstring& name : aNames) {
    // Only a service marked for deletion may still go of itself.
    TListing listing = Listing(manager, name);
    while (listing == lsMarkedForDeletion && GetTickCount64() - start < aWaitMs) {
      Sleep(ServiceStatePollMs);
      listing = Listing(manager, name);
    }
    if (listing == lsMarkedForDeletion) marked.push_back(name);
  }
  return marked;
}

namespace {

std::wstring StateName(DWORD aState) {
  switch (aState) {
    case SERVICE_STOPPED: return L"stopped";
    case SERVICE_START_PENDING: return L"start pending";
    case SERVICE_STOP_PENDING: return L"stop pending";
    case SERVICE_RUNNING: return L"running";
    case SERVICE_CONTINUE_PENDING: return L"continue pending";
    case SERVICE_PAUSE_PENDING: return L"pause pending";
    case SERVICE_PAUSED: return L"paused";
  }
  return L"state " + std::to_wstring(aState);
}

// The states of the services aServices, aWhen saying at which point of the
// removal; asked for only when a log takes them.
void LogServiceStates(const std::vector<std::wstring>& aServices, const wchar_t* aWhen) {
  if (!RunLogOpen()) return;
  for (const std::wstring& name : aServices)
    LogStep(llInfo, L"Services", Format(L"%s %s: %s", {name, aWhen, ServiceStateText(name.c_str())}));
}

std::wstring StopAndDeleteTheServices(TRemovalRun& aRun) {
  const std::vector<std::wstring>& services = aRun.Product.Services;
  LogServiceStates(services, L"before stop and delete");
  int stopped = 0;
  try {
    stopped = StopAndDeleteServices(services);
  } catch (...) {
    LogServiceStates(services, L"after the failed stop and delete");
    throw;
  }
  LogServiceStates(services, L"after stop and delete");
  return std::to_wstring(stopped) + L" of " + std::to_wstring(services.size()) +
         L" services found, stopped and deleted";
}

// A listed service counts unless the run found it marked for deletion; no
// waiting here: a service that goes on its own has had its time. Only the
// others are asked about: listed or not, a marked one is no part.
void ServicesRemain(const TProduct& aProduct, const TRemovalOutcome& aOutcome, const std::vector<std::wstring>&,
                    std::vector<std::wstring>& aParts) {
  const std::vector<std::wstring>& pending = aOutcome.ServicesDeletedAtRestart;
  std::vector<std::wstring> unmarked;
  for (const std::wstring& service : aProduct.Services)
    if (std::find(pending.begin(), pending.end(), service) == pending.end()) unmarked.push_back(service);
  for (const std::wstring& service : ServicesStillListed(unmarked))
    aParts.push_back(Format(rs_setup_RemainsService.c_str(), {service}));
}

std::wstring FindServicesLeft(TRemovalRun& aRun) {
  aRun.Outcome.ServicesDeletedAtRestart = ServicesMarkedForDeletion(aRun.Product.Services);
  for (const std::wstring& service : aRun.Outcome.ServicesDeletedAtRestart)
    LogStep(llWarning, L"Restart", L"service " + service + L": deleted, gone from the list at the next restart");
  return {};
}

}  // namespace

std::wstring ServiceStateText(const wchar_t* aServiceName) {
  const SC_HANDLE manager = SharedServiceManager();
  if (!manager) return L"cannot be looked at, " + SystemErrorText(GetLastError());
  TOwnedServiceHandle service(OpenServiceW(manager, aServiceName, SERVICE_QUERY_STATUS));
  if (!service) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) return L"not installed";
    if (error == ERROR_SERVICE_MARKED_FOR_DELETE) return L"marked for deletion";
    return L"cannot be looked at, " + SystemErrorText(error);
  }
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.Get(), &status)) return L"cannot be looked at, " + SystemErrorText(GetLastError());
  return StateName(status.dwCurrentState);
}

const TRemovalStep kStopServicesStep{&rs_setup_StepStopServices, StopAndDeleteTheServices, ServicesRemain};
const TRemovalStep kServicesLeftStep{nullptr, FindServicesLeft, nullptr};
