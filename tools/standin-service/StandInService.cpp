// A stand-in for the product's two service executables. Started with
// "/install /silent" it registers itself as a Windows service and ends; started
// by the service control manager it runs as that service, behaving as the
// arguments of its registered command line ask (see README.md). Every start is
// recorded in "<exe>.calls.txt" beside it, so tests can see how it was called.
#include <windows.h>
#include <shellapi.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Handles.h"
#include "SysUtils.h"

namespace {

// What the registered command line asks the running service to do.
struct TBehaviour {
  std::wstring Name;
  bool RefuseStop = false;   // the stop control is not accepted at all
  bool HangStop = false;     // the stop control is accepted, its handler never returns
  bool StopPending = false;  // a stop request leaves the service in stop-pending for good
  DWORD SlowStopMs = 0;      // a stop takes this long, with advancing checkpoints
  bool StartPending = false; // never gets past start-pending
  DWORD SlowStartMs = 0;     // a start takes this long, with advancing checkpoints
  bool FailStart = false;    // reports stopped, with an error, once the manager has judged the start
  bool ExitEarly = false;    // the process ends before it connects to the manager at all
  std::wstring HoldPath;     // kept open without delete sharing while the process lives
  DWORD LingerMs = 0;        // the process stays this long after reporting stopped
};

constexpr DWORD SlowStepMs = 250;
constexpr DWORD SlowWaitHintMs = 1000;
constexpr DWORD PendingWaitHintMs = 2000;
constexpr DWORD StandInFailure = 42;  // service-specific exit code of "/failstart", exit code of "/exitearly"
// How often "/failstart" asks for the manager's start lock (about 3 s each)
// before it reports stopped all the same.
constexpr int StartLockAttempts = 20;

TBehaviour GBehaviour;
SERVICE_STATUS_HANDLE GStatusHandle = nullptr;
SERVICE_STATUS GStatus{};
std::mutex GStatusLock;
TOwnedKernelHandle GStopRequested;
TOwnedKernelHandle GHeldFile;

// One write with FILE_APPEND_DATA, so lines of processes started at once do
// not interleave.
void RecordCall() {
  TOwnedKernelHandle file(CreateFileW((FullModuleFileName() + L".calls.txt").c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  std::string line = ToNarrow(GetCommandLineW()) + "\r\n";
  DWORD written = 0;
  WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Extra registration arguments kept in "<exe>.install-args.txt" beside the
// executable: a caller that can only say "/install /silent" (the sentinel's
// self-registration) can still choose the service's behaviour.
std::vector<std::wstring> InstallArgsFromFile() {
  TOwnedKernelHandle file(CreateFileW((FullModuleFileName() + L".install-args.txt").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  std::string content(64 * 1024, '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr)) return {};
  content.resize(read);
  std::wstring line = L"x " + ToWide(content);
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
  TOwnedLocalMemory owner(arguments);
  std::vector<std::wstring> result;
  for (int i = 1; arguments && i < count; ++i) {
    std::wstring argument = arguments[i];
    while (!argument.empty() && argument.back() <= L' ') argument.pop_back();
    if (!argument.empty()) result.push_back(argument);
  }
  return result;
}

bool IsSwitch(const std::wstring& aArgument, std::wstring_view aName) {
  return aArgument.size() == aName.size() + 1 && (aArgument[0] == L'/' || aArgument[0] == L'-') &&
         CompareStringOrdinal(aArgument.c_str() + 1, static_cast<int>(aName.size()), aName.data(),
                              static_cast<int>(aName.size()), TRUE) == CSTR_EQUAL;
}

// "/name:value": true and the value when aArgument is that switch.
bool IsValueSwitch(const std::wstring& aArgument, std::wstring_view aName, std::wstring& aValue) {
  if (aArgument.size() < aName.size() + 2 || (aArgument[0] != L'/' && aArgument[0] != L'-') ||
      aArgument[aName.size() + 1] != L':')
    return false;
  if (CompareStringOrdinal(aArgument.c_str() + 1, static_cast<int>(aName.size()), aName.data(),
                           static_cast<int>(aName.size()), TRUE) != CSTR_EQUAL)
    return false;
  aValue = aArgument.substr(aName.size() + 2);
  return true;
}

DWORD ToMs(const std::wstring& aText) { return static_cast<DWORD>(wcstoul(aText.c_str(), nullptr, 10)); }

// A file whose name mentions "sentinel" stands in for the sentinel's
// executable, any other for the main one, so renamed copies keep their role.
std::wstring DefaultName(const std::wstring& aPath) {
  std::wstring file = aPath.substr(aPath.find_last_of(L"\\/:") + 1);
  CharLowerBuffW(file.data(), static_cast<DWORD>(file.size()));
  return file.find(L"sentinel") != std::wstring::npos ? L"Pavlar82Sentinel" : L"Pavlar82";
}

TBehaviour ParseBehaviour(const std::vector<std::wstring>& aArguments) {
  TBehaviour behaviour;
  behaviour.Name = DefaultName(FullModuleFileName());
  std::wstring value;
  for (const std::wstring& argument : aArguments) {
    if (IsValueSwitch(argument, L"name", value)) behaviour.Name = value;
    else if (IsSwitch(argument, L"refusestop")) behaviour.RefuseStop = true;
    else if (IsSwitch(argument, L"hangstop")) behaviour.HangStop = true;
    else if (IsSwitch(argument, L"stoppending")) behaviour.StopPending = true;
    else if (IsValueSwitch(argument, L"slowstop", value)) behaviour.SlowStopMs = ToMs(value);
    else if (IsSwitch(argument, L"startpending")) behaviour.StartPending = true;
    else if (IsValueSwitch(argument, L"slowstart", value)) behaviour.SlowStartMs = ToMs(value);
    else if (IsSwitch(argument, L"failstart")) behaviour.FailStart = true;
    else if (IsSwitch(argument, L"exitearly")) behaviour.ExitEarly = true;
    else if (IsValueSwitch(argument, L"hold", value)) behaviour.HoldPath = value;
    else if (IsValueSwitch(argument, L"linger", value)) behaviour.LingerMs = ToMs(value);
  }
  return behaviour;
}

std::wstring QuoteIfNeeded(const std::wstring& aArgument) {
  if (!aArgument.empty() && aArgument.find_first_of(L" \t") == std::wstring::npos) return aArgument;
  return L"\"" + aArgument + L"\"";
}

// Registers the service (or points an existing one at this executable and
// these arguments) and returns 0 or the system's error code.
DWORD Install(const std::vector<std::wstring>& aArguments) {
  bool unquoted = false;
  std::vector<std::wstring> serviceArguments;
  for (const std::wstring& argument : aArguments) {
    if (IsSwitch(argument, L"install") || IsSwitch(argument, L"silent")) continue;
    if (IsSwitch(argument, L"unquoted")) unquoted = true;
    else serviceArguments.push_back(argument);
  }
  for (const std::wstring& argument : InstallArgsFromFile()) serviceArguments.push_back(argument);

  std::wstring line = unquoted ? FullModuleFileName() : L"\"" + FullModuleFileName() + L"\"";
  for (const std::wstring& argument : serviceArguments) line += L" " + QuoteIfNeeded(argument);
  std::wstring name = ParseBehaviour(serviceArguments).Name;

  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
  if (!manager) return GetLastError();
  TOwnedServiceHandle service(CreateServiceW(manager.Get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                             SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                             line.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  if (service) return ERROR_SUCCESS;
  DWORD error = GetLastError();
  if (error != ERROR_SERVICE_EXISTS) return error;
  service.Reset(OpenServiceW(manager.Get(), name.c_str(), SERVICE_CHANGE_CONFIG));
  if (!service) return GetLastError();
  if (!ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, line.c_str(),
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
    return GetLastError();
  return ERROR_SUCCESS;
}

void Report(DWORD aState, DWORD aCheckPoint = 0, DWORD aWaitHint = 0, DWORD aServiceExitCode = 0) {
  std::lock_guard<std::mutex> lock(GStatusLock);
  GStatus.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  GStatus.dwCurrentState = aState;
  GStatus.dwControlsAccepted = aState == SERVICE_RUNNING && !GBehaviour.RefuseStop ? SERVICE_ACCEPT_STOP : 0;
  GStatus.dwWin32ExitCode = aServiceExitCode ? ERROR_SERVICE_SPECIFIC_ERROR : NO_ERROR;
  GStatus.dwServiceSpecificExitCode = aServiceExitCode;
  GStatus.dwCheckPoint = aCheckPoint;
  GStatus.dwWaitHint = aWaitHint;
  SetServiceStatus(GStatusHandle, &GStatus);
}

// Returns once the manager has finished the start request that launched this
// process. Wine's manager judges a start by the state it reads after the start
// control is answered: a stop reported before that read turns the request into
// 1053, one reported after it leaves the request a success. Wine holds its
// start lock until that read is done, and a start request for this running
// service waits for the lock, then answers 1056 (already running).
void WaitUntilTheStartIsJudged() {
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  TOwnedServiceHandle service(OpenServiceW(manager.Get(), GBehaviour.Name.c_str(), SERVICE_START));
  for (int attempt = 0; service && attempt < StartLockAttempts; ++attempt)
    if (StartServiceW(service.Get(), 0, nullptr) || GetLastError() != ERROR_SERVICE_DATABASE_LOCKED) return;
}

DWORD WINAPI ControlHandler(DWORD aControl, DWORD, void*, void*) {
  switch (aControl) {
    case SERVICE_CONTROL_STOP:
      if (GBehaviour.HangStop) Sleep(INFINITE);
      Report(SERVICE_STOP_PENDING, 1, PendingWaitHintMs);
      SetEvent(GStopRequested.Get());
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  GStatusHandle = RegisterServiceCtrlHandlerExW(GBehaviour.Name.c_str(), ControlHandler, nullptr);
  if (!GStatusHandle) return;
  Report(SERVICE_START_PENDING, 1, PendingWaitHintMs);
  if (!GBehaviour.HoldPath.empty())
    GHeldFile.Reset(CreateFileW(GBehaviour.HoldPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (GBehaviour.FailStart) {
    WaitUntilTheStartIsJudged();
    Report(SERVICE_STOPPED, 0, 0, StandInFailure);
    return;
  }
  if (GBehaviour.StartPending) Sleep(INFINITE);
  for (DWORD waited = 0, checkPoint = 1; waited < GBehaviour.SlowStartMs; waited += SlowStepMs) {
    Sleep(SlowStepMs);
    Report(SERVICE_START_PENDING, ++checkPoint, SlowWaitHintMs);
  }
  Report(SERVICE_RUNNING);
  WaitForSingleObject(GStopRequested.Get(), INFINITE);
  if (GBehaviour.StopPending) Sleep(INFINITE);
  DWORD checkPoint = 1;
  for (DWORD waited = 0; waited < GBehaviour.SlowStopMs; waited += SlowStepMs) {
    Sleep(SlowStepMs);
    Report(SERVICE_STOP_PENDING, ++checkPoint, SlowWaitHintMs);
  }
  Report(SERVICE_STOPPED);
}

DWORD RunAsService(const std::vector<std::wstring>& aArguments) {
  GBehaviour = ParseBehaviour(aArguments);
  // Recorded, then gone before the manager hears from it: a service process
  // that fails in its own start-up.
  if (GBehaviour.ExitEarly) return StandInFailure;
  GStopRequested.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  SERVICE_TABLE_ENTRYW table[] = {{GBehaviour.Name.data(), ServiceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) return GetLastError();
  // Reported stopped, yet still here and still holding the file: what a
  // service process that takes its time to exit looks like to its files.
  if (GBehaviour.LingerMs) Sleep(GBehaviour.LingerMs);
  return 0;
}

}  // namespace

int wmain() {
  RecordCall();
  std::vector<std::wstring> arguments = CommandLineArguments();
  for (const std::wstring& argument : arguments)
    if (IsSwitch(argument, L"install")) return static_cast<int>(Install(arguments));
  return static_cast<int>(RunAsService(arguments));
}
