#include "ServiceControl.h"

#include <algorithm>

#include "ScopeExit.h"
#include "SysUtils.h"
#include "uSetup.h"

namespace {

constexpr int StartAttempts = 10;

uintptr_t HandleValue(SC_HANDLE aHandle) {
  return aHandle ? reinterpret_cast<uintptr_t>(aHandle) : NoServiceHandle;
}

std::wstring TextAt(const wchar_t* aText) { return aText ? std::wstring(aText) : std::wstring(); }

}  // namespace

TServiceState ServiceStateOf(DWORD aCurrentState) {
  switch (aCurrentState) {
    case SERVICE_STOPPED: return ssStoped;
    case SERVICE_START_PENDING: return ssStartPending;
    case SERVICE_STOP_PENDING: return ssStopPending;
    case SERVICE_RUNNING: return ssRunning;
    case SERVICE_CONTINUE_PENDING: return ssContinuePending;
    case SERVICE_PAUSE_PENDING: return ssPausedPending;
    case SERVICE_PAUSED: return ssPaused;
    default: return ssUnknown;
  }
}

namespace {

DWORD StartTypeCode(TStartType aStartType) {
  switch (aStartType) {
    case stDisabled: return SERVICE_DISABLED;
    case stManual: return SERVICE_DEMAND_START;
    case stAuto: return SERVICE_AUTO_START;
  }
  return SERVICE_NO_CHANGE;
}

// Fills aInfo from the service's configuration; an empty record when the
// manager cannot report it. The first call only learns the size needed.
void QueryServiceInfo(SC_HANDLE aService, TServiceInfo& aInfo) {
  aInfo = TServiceInfo();
  DWORD needed = 0;
  if (QueryServiceConfigW(aService, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
  // Whole 64-bit words keep the record's pointers aligned.
  std::vector<uint64_t> buffer((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  if (!QueryServiceConfigW(aService, config, needed, &needed)) return;
  aInfo.dwServiceType = config->dwServiceType;
  aInfo.dwStartType = config->dwStartType;
  aInfo.dwErrorControl = config->dwErrorControl;
  aInfo.lpBinaryPathName = TextAt(config->lpBinaryPathName);
  aInfo.lpLoadOrderGroup = TextAt(config->lpLoadOrderGroup);
  aInfo.dwTagId = config->dwTagId;
  aInfo.lpDependencies = TextAt(config->lpDependencies);  // the list's first name
  aInfo.lpServiceStartName = TextAt(config->lpServiceStartName);
  aInfo.lpDisplayName = TextAt(config->lpDisplayName);
}

}  // namespace

std::wstring DequotedCommandLine(std::wstring_view aCommandLine) {
  if (aCommandLine.empty() || aCommandLine.front() != L'"') return std::wstring(aCommandLine);
  std::wstring path;
  for (size_t i = 1; i < aCommandLine.size(); ++i) {
    if (aCommandLine[i] != L'"') {
      path += aCommandLine[i];
    } else if (i + 1 < aCommandLine.size() && aCommandLine[i + 1] == L'"') {
      path += L'"';
      ++i;
    } else {
      return path;
    }
  }
  return std::wstring(aCommandLine);  // the quote is never closed
}

TServiceControl::TServiceControl() { CreateSvcManager(); }

TServiceControl::~TServiceControl() { DestroySvcManager(); }

void TServiceControl::CreateSvcManager() {
  DestroySvcManager();
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  FManager.Reset(manager);
  // Null when the manager could not be reached; kept as the system gave it.
  SvcManager = reinterpret_cast<uintptr_t>(manager);
}

void TServiceControl::DestroySvcManager() {
  CloseServices();
  FManager.Reset();
  SvcManager = NoServiceHandle;
}

bool TServiceControl::Installed() const { return SvcHandle != NoServiceHandle; }

void TServiceControl::SetServiceHandle(SC_HANDLE aHandle) {
  FService.Reset(aHandle);
  SvcHandle = HandleValue(aHandle);
}

void TServiceControl::SetSentinelHandle(SC_HANDLE aHandle) {
  FSentinel.Reset(aHandle);
  SvcSentinelHandle = HandleValue(aHandle);
}

void TServiceControl::CloseServices() {
  if (FService) {
    // A line is always added before its handle can be closed; should one be
    // missing all the same, there is simply nothing to mark.
    auto line = std::find(SL.begin(), SL.end(), std::to_wstring(SvcHandle));
    if (line != SL.end()) *line += L" deleted";
    SetServiceHandle(nullptr);
  }
  if (FSentinel) SetSentinelHandle(nullptr);
}

bool TServiceControl::ServiceFileExists() const { return FileExistsFollowingLinks(FFileName); }

void TServiceControl::OpenIfClosed() {
  if (!Installed()) OpenServices();
}

void TServiceControl::QueryConfig(TServiceInfo& aInfo) {
  SetLastError(0);
  FDisabled = false;
  QueryServiceInfo(FService.Get(), aInfo);
  FDisabled = aInfo.dwStartType == SERVICE_DISABLED;
}

void TServiceControl::QuerySentinelConfig(TServiceInfo& aInfo) {
  SetLastError(0);
  QueryServiceInfo(FSentinel.Get(), aInfo);
}

void TServiceControl::OpenServices() {
  CloseServices();
  // A service that is missing or may not be opened with full access leaves
  // the object closed; that is an answer, not an error.
  SetServiceHandle(OpenServiceW(FManager.Get(), FName.c_str(), SERVICE_ALL_ACCESS));
  if (!Installed()) return;
  SL.push_back(std::to_wstring(SvcHandle));
  TServiceInfo info;
  QueryConfig(info);
  FFileName = DequotedCommandLine(info.lpBinaryPathName);

  SetSentinelHandle(nullptr);
  if (FSentinelName.empty()) return;
  SetSentinelHandle(OpenServiceW(FManager.Get(), FSentinelName.c_str(), SERVICE_ALL_ACCESS));
  if (SvcSentinelHandle == NoServiceHandle) return;
  TServiceInfo sentinelInfo;
  QuerySentinelConfig(sentinelInfo);
  FSentinelFileName = DequotedCommandLine(sentinelInfo.lpBinaryPathName);
}

void TServiceControl::SetName(const std::wstring& Value) {
  FName = Value;
  OpenServices();
}

void TServiceControl::SetSentinelName(const std::wstring& Value) {
  FSentinelName = Value;
  OpenServices();
}

TServiceState TServiceControl::LiveState(SERVICE_STATUS& aStatus) {
  aStatus = SERVICE_STATUS();
  if (!Installed() || !QueryServiceStatus(FService.Get(), &aStatus)) return ssUnknown;
  return ServiceStateOf(aStatus.dwCurrentState);
}

TServiceState TServiceControl::LiveState() {
  SERVICE_STATUS status;
  return LiveState(status);
}

TServiceState TServiceControl::GetState() {
  // The start type as configured at the last open; the system is not asked.
  // Only callers of State see it: a disabled service may still be running,
  // and Start and Stop act on what it does now.
  if (Installed() && FDisabled) return ssDisabled;
  return LiveState();
}

const TWaitClock& SystemWaitClock() {
  static const TWaitClock clock{[] { return GetTickCount64(); }, [](DWORD aMilliseconds) { Sleep(aMilliseconds); }};
  return clock;
}

TPendingOutcome WaitOutPending(const std::function<SERVICE_STATUS()>& aQuery, const std::function<bool(DWORD)>& aPending,
                               DWORD aWaitCeilingMs, ULONGLONG aDeadline, SERVICE_STATUS& aStatus,
                               const TWaitClock& aClock) {
  aStatus = aQuery();
  ULONGLONG progressAt = aClock.Now();
  while (aPending(aStatus.dwCurrentState)) {
    if (aClock.Now() >= aDeadline) return poTooLong;
    aClock.Pause(ServiceStatePollMs);
    const SERVICE_STATUS now = aQuery();
    const bool progress = now.dwCurrentState != aStatus.dwCurrentState || now.dwCheckPoint != aStatus.dwCheckPoint;
    aStatus = now;
    if (progress)
      progressAt = aClock.Now();
    else if (aClock.Now() - progressAt >= aWaitCeilingMs)
      return poNoProgress;
  }
  return poSettled;
}

std::wstring ServiceNotRespondingText(const std::wstring& aName, DWORD aPendingState, TPendingOutcome aOutcome,
                                      DWORD aMilliseconds) {
  const TResourceString& pending = aPendingState == SERVICE_STOP_PENDING || aPendingState == SERVICE_PAUSE_PENDING
                                       ? rs_setup_ServiceStopPending
                                       : rs_setup_ServiceStartPending;
  const TResourceString& text = aOutcome == poTooLong ? rs_err_ServiceWaitTooLong : rs_err_ServiceNotResponding;
  return Format(text.c_str(), {aName, pending.str(), (aMilliseconds + 999) / 1000});
}

void TServiceControl::WaitWhilePending(TServiceState aPending) {
  SERVICE_STATUS status;
  auto query = [this] {
    SERVICE_STATUS now;
    if (LiveState(now) == ssUnknown) now = SERVICE_STATUS();
    return now;
  };
  // A state that reads otherwise (ssUnknown when the status cannot be read)
  // ends the wait.
  auto pending = [aPending](DWORD aState) { return ServiceStateOf(aState) == aPending; };
  // The installer waits as the service control manager does, as long as the
  // service shows progress; only a service that stops progressing is given
  // up on (ServiceWaitLimitMs is the removal's).
  const TPendingOutcome outcome =
      WaitOutPending(query, pending, FWaitCeilingMs, NoServiceWaitDeadline, status, FWaitClock);
  if (outcome != poSettled)
    throw Exception(ServiceNotRespondingText(FName, status.dwCurrentState, outcome, FWaitCeilingMs));
}

void TServiceControl::WaitForStart() {
  if (!Installed() || LiveState() == ssRunning) return;
  WaitWhilePending(ssStartPending);
}

void TServiceControl::WaitForStop() {
  if (!Installed() || LiveState() == ssStoped) return;
  WaitWhilePending(ssStopPending);
}

void TServiceControl::Start() {
  // A disabled service that is stopped is asked all the same: the system's
  // refusal says why it cannot start.
  if (!Installed() || LiveState() != ssStoped) return;
  SetLastError(0);
  // A service that stops again at once is given more chances before we give up;
  // a start request the manager refuses is raised at once. (Wine's manager
  // refuses with 1053 when the service's process ends, or reports stopped,
  // before the manager has read its first state.)
  for (int attempts = 0;;) {
    if (!StartServiceW(FService.Get(), 0, nullptr)) RaiseLastOSError(GetLastError());
    WaitForStart();
    if (++attempts == StartAttempts || LiveState() == ssRunning) break;
  }
  if (LiveState() != ssRunning) throw Exception(rs_err_ServiceStartError.str());
}

void TServiceControl::Stop() {
  if (Installed() && LiveState() == ssRunning) {
    SetLastError(0);
    SERVICE_STATUS status{};
    if (!ControlService(FService.Get(), SERVICE_CONTROL_STOP, &status)) RaiseLastOSError(GetLastError());
    // The sentinel goes down with the main service; whether it obeys is its
    // own affair, and only the main service is waited for.
    if (FSentinel) ControlService(FSentinel.Get(), SERVICE_CONTROL_STOP, &status);
    WaitForStop();
  }
  Sleep(ServiceAfterStopPauseMs);
}

void TServiceControl::Uninstall() {
  if (!Installed()) return;
  Stop();
  // Marked for deletion; the manager removes them once every handle is closed,
  // which the reconnection below does for ours.
  DeleteService(FService.Get());
  if (FSentinel) DeleteService(FSentinel.Get());
  DestroySvcManager();
  CreateSvcManager();
}

void TServiceControl::ChangeStartType(TStartType StartType) {
  TScopeExit closeAtEnd([this] { CloseServices(); });
  OpenIfClosed();
  if (Installed())
    ChangeServiceConfigW(FService.Get(), SERVICE_NO_CHANGE, StartTypeCode(StartType), SERVICE_NO_CHANGE, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}
