// Service control of uSetup: a main service and its sentinel handled as one
// pair through the local service control manager.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Handles.h"
#include "ResourceStrings.h"

enum TServiceState {
  ssUnknown,
  ssDisabled,
  ssStoped,
  ssRunning,
  ssPaused,
  ssStopPending,
  ssStartPending,
  ssPausedPending,
  ssContinuePending
};

enum TStartType { stDisabled, stManual, stAuto };

// One service's configuration as the service control manager reports it.
struct TServiceInfo {
  DWORD dwServiceType = 0;
  DWORD dwStartType = 0;
  DWORD dwErrorControl = 0;
  std::wstring lpBinaryPathName;  // as registered: possibly quoted, possibly with arguments
  std::wstring lpLoadOrderGroup;
  DWORD dwTagId = 0;
  std::wstring lpDependencies;  // the first name of the list only
  std::wstring lpServiceStartName;
  std::wstring lpDisplayName;
};

// The value of a handle field that holds no handle.
constexpr uintptr_t NoServiceHandle = UINTPTR_MAX;

// How long a service may stay in a pending state without showing progress
// before the waits give up.
constexpr DWORD ServiceWaitCeilingMs = 30000;
// How long the removal's waits on one service may take in all, however
// steadily it shows progress: a service that keeps advancing its checkpoint
// without ever settling would otherwise hold the run for good. Two minutes
// leave a server that reports its progress four times the longest quiet spell
// allowed above, and keep a deployment tool's run within a bound it can plan
// for. The toolkit's own waits (TServiceControl) have no such limit: the
// installer starts and stops a server that may take longer while it shows
// progress, as the service control manager itself allows.
constexpr DWORD ServiceWaitLimitMs = 120000;
// A deadline that never comes: the wait ends only by the rule's ceiling.
constexpr ULONGLONG NoServiceWaitDeadline = ~0ULL;

// How often a wait on a service reads its state again.
constexpr DWORD ServiceStatePollMs = 20;
// After a stop: the service has reported stopped, but its process may still
// be letting go of its files, which callers delete next.
constexpr DWORD ServiceAfterStopPauseMs = 100;

// The time the waits on a service read, and their pause between two reads:
// GetTickCount64 and Sleep, unless a test hands in its own.
struct TWaitClock {
  std::function<ULONGLONG()> Now;
  std::function<void(DWORD)> Pause;
};
const TWaitClock& SystemWaitClock();

// How a wait on a pending service ended.
enum TPendingOutcome {
  poSettled,     // the state no longer reads pending
  poNoProgress,  // no change for the ceiling between two changes
  poTooLong      // still pending, with progress, when the overall limit passed
};

// The wait rule for a service in a pending state. The service control manager
// judges a pending service by whether its checkpoint advances within its wait
// hint. Here any change of state or checkpoint counts as progress, and up to
// aWaitCeilingMs may pass between two changes, whatever the hint says: a hint
// may be 0 or hours long, and the caller is a person watching. A service that
// keeps its own hints (30 s or less) is thus never cut short by that rule; the
// wait ends all the same once aClock reaches aDeadline (NoServiceWaitDeadline:
// never).
//
// Reads the status with aQuery, and again every ServiceStatePollMs while
// aPending holds for its current state; aStatus holds the last status read.
// A service that no longer reads pending has settled, whatever the time.
TPendingOutcome WaitOutPending(const std::function<SERVICE_STATUS()>& aQuery, const std::function<bool(DWORD)>& aPending,
                               DWORD aWaitCeilingMs, ULONGLONG aDeadline, SERVICE_STATUS& aStatus,
                               const TWaitClock& aClock = SystemWaitClock());
// The message for a wait given up on: a service that stayed in aPendingState
// (SERVICE_STOP_PENDING...) with no progress for aMilliseconds
// (rs_err_ServiceNotResponding), or that was still in it after aMilliseconds
// in all (rs_err_ServiceWaitTooLong); the time in whole seconds.
std::wstring ServiceNotRespondingText(const std::wstring& aName, DWORD aPendingState, TPendingOutcome aOutcome,
                                      DWORD aMilliseconds);

// The state for a service's current-state code (SERVICE_STOPPED...), ssUnknown
// for any other value.
TServiceState ServiceStateOf(DWORD aCurrentState);

// The executable's path in a registered command line: a text that starts with
// a double quote yields what lies between it and the next lone double quote
// ("" inside stands for one), arguments dropped; any other text, or one whose
// quote is never closed, is taken whole.
std::wstring DequotedCommandLine(std::wstring_view aCommandLine);

class TServiceControl {
public:
  // Connects to the service control manager; opens no service.
  TServiceControl();
  // Closes every handle.
  ~TServiceControl();
  TServiceControl(const TServiceControl&) = delete;
  TServiceControl& operator=(const TServiceControl&) = delete;

  // (Re)connects to the manager, closing what was open first. A failed
  // connection leaves SvcManager null, and every later service open fails.
  void CreateSvcManager();
  // Closes the services and the manager.
  void DestroySvcManager();
  // Whether the main service is open.
  bool Installed() const;
  // Stops a running main service, whatever its start type, and asks its
  // sentinel to stop; pauses 100 ms in every case.
  void Stop();
  // Starts a stopped main service, up to 10 attempts. The sentinel is left
  // alone. Raises the OS error when the system refuses (a disabled service).
  void Start();
  // Has both executables register themselves (" /install /silent"), reopens
  // the pair and admits the main executable through a running firewall.
  // Does nothing for an installed pair or a missing main executable.
  void Install();
  // Stops, deletes both services and reconnects; the services stay closed.
  void Uninstall();
  // Deletes both executables, retrying while they are held (30 failures in
  // all). Raises the OS error when the main executable stays. (Under UNICODE
  // the system's DeleteFile macro renames this member alike everywhere.)
  void DeleteFile();
  // Takes the pair down, copies each Source[i] over Target[i] and has the pair
  // registered again and started. Target[0] and Target[1] are the main and the
  // sentinel executable; arrays that do not hold them, or fewer targets than
  // sources, are refused before anything is done.
  void SmartUpdateAndRun(const std::vector<std::wstring>& Source, const std::vector<std::wstring>& Target);
  // Changes the main service's start type; the object is closed afterwards.
  void ChangeStartType(TStartType StartType);

  const std::wstring& Name() const { return FName; }
  void SetName(const std::wstring& Value);  // reopens the services
  const std::wstring& SentinelName() const { return FSentinelName; }
  void SetSentinelName(const std::wstring& Value);  // reopens the services
  const std::wstring& FileName() const { return FFileName; }
  void SetFileName(const std::wstring& Value) { FFileName = Value; }
  const std::wstring& SentinelFileName() const { return FSentinelFileName; }
  void SetSentinelFileName(const std::wstring& Value) { FSentinelFileName = Value; }
  // The main service's state; ssDisabled when its start type was disabled at
  // the last open, whatever it does.
  TServiceState State() { return GetState(); }
  const std::wstring& ParamsInstallAdv() const { return FParamsInstallAdv; }
  void SetParamsInstallAdv(const std::wstring& Value) { FParamsInstallAdv = Value; }

  // Seams for tests that cannot spend the whole ServiceWaitCeilingMs on a
  // service that makes no progress, or minutes on one that keeps progressing.
  void SetWaitCeiling(DWORD aMilliseconds) { FWaitCeilingMs = aMilliseconds; }
  void SetWaitClock(TWaitClock aClock) { FWaitClock = std::move(aClock); }

  // The handles as numbers, NoServiceHandle when none is held. They mirror the
  // owners below, which release them on every path.
  uintptr_t SvcManager = NoServiceHandle;
  uintptr_t SvcHandle = NoServiceHandle;
  uintptr_t SvcSentinelHandle = NoServiceHandle;
  // One line per main-service handle ever opened, its value in decimal;
  // " deleted" is appended when it is closed.
  std::vector<std::wstring> SL;

private:
  void CloseServices();
  bool ServiceFileExists() const;
  void OpenIfClosed();
  void QueryConfig(TServiceInfo& aInfo);
  void QuerySentinelConfig(TServiceInfo& aInfo);
  void OpenServices();
  void WaitForStart();
  void WaitForStop();
  TServiceState GetState();

  // The main service's status and state as the system reports them now.
  TServiceState LiveState(SERVICE_STATUS& aStatus);
  TServiceState LiveState();
  // Waits while the state reads aPending and the service shows progress, for
  // as long as it does (no overall limit).
  void WaitWhilePending(TServiceState aPending);
  void SetServiceHandle(SC_HANDLE aHandle);
  void SetSentinelHandle(SC_HANDLE aHandle);

  std::wstring FFileName;
  std::wstring FName;
  bool FDisabled = false;
  std::wstring FSentinelName;
  std::wstring FSentinelFileName;
  std::wstring FParamsInstallAdv;

  TOwnedServiceHandle FManager;
  TOwnedServiceHandle FService;
  TOwnedServiceHandle FSentinel;
  DWORD FWaitCeilingMs = ServiceWaitCeilingMs;
  TWaitClock FWaitClock = SystemWaitClock();
};
