// Real services for tests, backed by the stand-in service executables of the
// build's bin folder (tools/standin-service/README.md): installed through their
// own "/install /silent", removed with their processes afterwards.
#pragma once

#include <windows.h>

#include <string>

// A service name of this test run: "StandIn<process id><aRole>".
std::wstring UniqueServiceName(const std::wstring& aRole);

// Ends the service's process when it has one, deletes the service and waits
// (bounded) until the manager no longer knows it. True when it is gone.
bool RemoveService(const std::wstring& aName);
// Removes every service whose executable lies in the bin folder, and the
// product's two services wherever theirs lie.
void RemoveStandInServices();

// Whether the manager knows the service: 1060 once it is gone, 0 while it exists.
DWORD OpenServiceError(const std::wstring& aName);
// The service's current state (SERVICE_STOPPED...), 0 when it cannot be read.
DWORD ServiceCurrentState(const std::wstring& aName);
// Waits up to aTimeoutMs until the manager no longer knows the service.
bool WaitForServiceGone(const std::wstring& aName, DWORD aTimeoutMs = 10000);
// Waits up to aTimeoutMs for the state; true when it was reached.
bool WaitForServiceState(const std::wstring& aName, DWORD aState, DWORD aTimeoutMs = 10000);
// The registered configuration: command line and start type.
std::wstring RegisteredCommandLine(const std::wstring& aName);
DWORD RegisteredStartType(const std::wstring& aName);
// Starts the service through the manager and waits until it runs.
bool StartServiceAndWait(const std::wstring& aName);
// Sets the start type through the manager.
void SetRegisteredStartType(const std::wstring& aName, DWORD aStartType);

// One stand-in service for the life of the object. Any service of that name is
// removed first; the destructor removes it and checks that it is gone, which
// also shows that nobody in the test still holds a handle to it.
class TStandInService {
public:
  // Runs "<bin>\aExe /install /silent [/name:aName] aArguments" and waits for it.
  // An empty aName leaves the executable its default name (Pavlar82 or
  // Pavlar82Sentinel).
  TStandInService(const std::wstring& aExe, const std::wstring& aName, const std::wstring& aArguments = L"");
  ~TStandInService();
  TStandInService(const TStandInService&) = delete;
  TStandInService& operator=(const TStandInService&) = delete;

  const std::wstring& Name() const { return FName; }
  const std::wstring& ExePath() const { return FExePath; }
  DWORD InstallExitCode() const { return FInstallExitCode; }
  // How often the manager has started this service's executable under this
  // name since the object was created (from the executable's calls file).
  int Starts() const;

private:
  int ServiceRunsRecorded() const;
  std::wstring FName;
  std::wstring FNameSwitch;
  std::wstring FExePath;
  DWORD FInstallExitCode = 0;
  int FStartsBefore = 0;
};
