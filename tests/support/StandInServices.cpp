/*
 * Installs, queries, starts and removes real Windows services for tests by calling the service
 * control manager. The helpers open their own manager and service handles and drop them before
 * they wait for a service to change or vanish, because the manager keeps a deleted service until
 * the last handle to it is closed. TStandInService builds on them: it clears its name, notes how
 * many runs the calls file already holds and then runs the executable's own installer, and its
 * destructor removes the service again.
 */
#include "StandInServices.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "Handles.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

constexpr DWORD GoneTimeoutMs = 10000;

TOwnedServiceHandle Manager() { return TOwnedServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)); }

TOwnedServiceHandle Open(const TOwnedServiceHandle& aManager, const std::wstring& aName, DWORD aAccess) {
  return TOwnedServiceHandle(OpenServiceW(aManager.Get(), aName.c_str(), aAccess));
}

// Returns the raw configuration block, or an empty vector when the service cannot be opened or
// read. The structure's string pointers lead into the same block, so a caller must keep the vector
// while it reads them. The uint64_t elements align it for those pointers.
std::vector<uint64_t> Config(const std::wstring& aName) {
  TOwnedServiceHandle manager = Manager();
  TOwnedServiceHandle service = Open(manager, aName, SERVICE_QUERY_CONFIG);
  DWORD needed = 0;
  QueryServiceConfigW(service.Get(), nullptr, 0, &needed);
  // The first call only reports the size in bytes. The division rounds down, so one element is
  // added: 300 bytes give 37 + 1 = 38 elements, which is 304 bytes.
  std::vector<uint64_t> buffer(needed / sizeof(uint64_t) + 1);
  if (!service || !QueryServiceConfigW(service.Get(), reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data()),
                                       static_cast<DWORD>(buffer.size() * sizeof(uint64_t)), &needed))
    return {};
  return buffer;
}

std::wstring DefaultServiceName(const std::wstring& aExe) {
  return AnsiLowerCase(aExe).find(L"sentinel") != std::wstring::npos ? L"Pavlar82Sentinel" : L"Pavlar82";
}

}  // namespace

std::wstring UniqueServiceName(const std::wstring& aRole) {
  return L"StandIn" + std::to_wstring(GetCurrentProcessId()) + aRole;
}

// The error is read before the two handles are destroyed, so closing them cannot overwrite it.
DWORD OpenServiceError(const std::wstring& aName) {
  TOwnedServiceHandle manager = Manager();
  TOwnedServiceHandle service = Open(manager, aName, SERVICE_QUERY_STATUS);
  return service ? 0 : GetLastError();
}

// 0 is free to mean "not readable" because the SERVICE_ states start at 1.
DWORD ServiceCurrentState(const std::wstring& aName) {
  TOwnedServiceHandle manager = Manager();
  TOwnedServiceHandle service = Open(manager, aName, SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  return service && QueryServiceStatus(service.Get(), &status) ? status.dwCurrentState : 0;
}

// Only "does not exist" ends the wait with success. Another error, such as a denied access, keeps
// it polling until the timeout.
bool WaitForServiceGone(const std::wstring& aName, DWORD aTimeoutMs) {
  return WaitUntil([&] { return OpenServiceError(aName) == ERROR_SERVICE_DOES_NOT_EXIST; }, aTimeoutMs);
}

bool WaitForServiceState(const std::wstring& aName, DWORD aState, DWORD aTimeoutMs) {
  return WaitUntil([&] { return ServiceCurrentState(aName) == aState; }, aTimeoutMs);
}

std::wstring RegisteredCommandLine(const std::wstring& aName) {
  std::vector<uint64_t> buffer = Config(aName);
  if (buffer.empty()) return {};
  const wchar_t* line = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data())->lpBinaryPathName;
  return line ? line : L"";
}

// SERVICE_NO_CHANGE is no real start type, so it marks a configuration that could not be read.
DWORD RegisteredStartType(const std::wstring& aName) {
  std::vector<uint64_t> buffer = Config(aName);
  return buffer.empty() ? SERVICE_NO_CHANGE : reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data())->dwStartType;
}

bool StartServiceAndWait(const std::wstring& aName) {
  {
    TOwnedServiceHandle manager = Manager();
    TOwnedServiceHandle service = Open(manager, aName, SERVICE_START);
    if (!service || !StartServiceW(service.Get(), 0, nullptr)) return false;
  }
  // StartServiceW returns while the service may still be start-pending, hence the wait. A service
  // that runs and stops again between two polls is reported as not started.
  return WaitForServiceState(aName, SERVICE_RUNNING);
}

void SetRegisteredStartType(const std::wstring& aName, DWORD aStartType) {
  TOwnedServiceHandle manager = Manager();
  TOwnedServiceHandle service = Open(manager, aName, SERVICE_CHANGE_CONFIG);
  // SERVICE_NO_CHANGE and the null pointers leave the other settings as they are.
  ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, aStartType, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
}

bool RemoveService(const std::wstring& aName) {
  {
    // The block closes both handles before the final wait; held any longer, they would themselves
    // keep the deleted service known to the manager.
    TOwnedServiceHandle manager = Manager();
    TOwnedServiceHandle service = Open(manager, aName, SERVICE_ALL_ACCESS);
    // A service that does not exist counts as removed, so this may be called for a name that was
    // never installed.
    if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    // Ended by force: a stand-in may refuse to stop, hang in its handler or
    // stay pending for good.
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (QueryServiceStatusEx(service.Get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                             &needed) &&
        status.dwProcessId) {
      TOwnedKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, status.dwProcessId));
      if (process) {
        TerminateProcess(process.Get(), 1);
        // TerminateProcess returns before the process has ended, so its end is awaited here, for
        // at most five seconds.
        WaitForSingleObject(process.Get(), 5000);
      }
    }
    // The result is not looked at: whether the name vanishes in the wait below decides the
    // outcome.
    DeleteService(service.Get());
  }
  return WaitForServiceGone(aName, GoneTimeoutMs);
}

void RemoveStandInServices() {
  // One of these names may be found again below. The second removal then meets a missing service
  // and succeeds.
  std::vector<std::wstring> names = {L"Pavlar82", L"Pavlar82Sentinel"};
  {
    TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_CONNECT));
    DWORD needed = 0, count = 0, resume = 0;
    EnumServicesStatusExW(manager.Get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed,
                          &count, &resume, nullptr);
    std::vector<uint64_t> buffer(needed / sizeof(uint64_t) + 1);
    // The sizing call may have moved the resume position; zero makes the second call list from the
    // first service again.
    resume = 0;
    if (EnumServicesStatusExW(manager.Get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL,
                              reinterpret_cast<BYTE*>(buffer.data()), static_cast<DWORD>(buffer.size() * sizeof(uint64_t)),
                              &needed, &count, &resume, nullptr)) {
      auto* services = reinterpret_cast<ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
      std::wstring bin = AnsiLowerCase(TestBinFolder());
      for (DWORD i = 0; i < count; ++i) {
        std::wstring name = services[i].lpServiceName;
        // The folder is searched for anywhere in the command line, since a quote may stand before
        // the path, and in lower case, since Windows paths ignore case.
        if (AnsiLowerCase(RegisteredCommandLine(name)).find(bin) != std::wstring::npos) names.push_back(name);
      }
    }
  }
  for (const std::wstring& name : names) EXPECT_TRUE(RemoveService(name)) << ToNarrow(name) << " stays installed";
}

TStandInService::TStandInService(const std::wstring& aExe, const std::wstring& aName, const std::wstring& aArguments)
    : FName(aName.empty() ? DefaultServiceName(aExe) : aName),
      FNameSwitch(aName.empty() ? L"" : L"/name:" + aName),
      FExePath(TestBinFolder() + aExe) {
  EXPECT_TRUE(RemoveService(FName)) << "a service " << ToNarrow(FName) << " was left over and stays";
  // Taken after the clean-up and before the install, as the calls file can hold runs of earlier
  // objects. With 3 runs now and 5 later, Starts() gives 2.
  FStartsBefore = ServiceRunsRecorded();
  std::wstring line = L"\"" + FExePath + L"\" /install /silent";
  if (!FNameSwitch.empty()) line += L" " + FNameSwitch;
  if (!aArguments.empty()) line += L" " + aArguments;
  FInstallExitCode = RunAndWait(line);
  EXPECT_EQ(FInstallExitCode, 0u) << "cannot install " << ToNarrow(line);
}

TStandInService::~TStandInService() {
  EXPECT_TRUE(RemoveService(FName)) << ToNarrow(FName) << " stays installed: a handle to it is still open";
}

int TStandInService::Starts() const { return ServiceRunsRecorded() - FStartsBefore; }

// Lines of the calls file that the manager's starts of this service left: no
// "/install", and this service's "/name:" (or none for a default name).
int TStandInService::ServiceRunsRecorded() const {
  std::istringstream calls(ReadTextFile(FExePath + L".calls.txt"));
  std::string nameSwitch = ToNarrow(FNameSwitch);
  int runs = 0;
  for (std::string line; std::getline(calls, line);) {
    // The file is read in binary, so a Windows line end leaves its carriage return here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    bool install = false, named = false, ours = false;
    for (std::string word; words >> word;) {
      if (word == "/install") install = true;
      if (word.rfind("/name:", 0) == 0) named = true;
      if (word == nameSwitch) ours = true;
    }
    // A named service needs its exact switch among the words, so its name must hold no spaces. For
    // a default name, a line with any "/name:" belongs to another service.
    if (!install && (nameSwitch.empty() ? !named : ours)) ++runs;
  }
  return runs;
}
