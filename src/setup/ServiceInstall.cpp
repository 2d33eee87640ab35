// Self-registration of the service pair and deletion of its executables.
#include <utility>

#include "Firewall.h"
#include "Retry.h"
#include "RunProcess.h"
#include "ServiceControl.h"
#include "SysUtils.h"

namespace {

// Both executables share one budget of failures, 100 ms apart.
constexpr TRetryLimits FileRetries{30, 100, false};

std::wstring SelfRegistrationLine(const std::wstring& aExecutable) {
  return L"\"" + aExecutable + L"\" /install /silent";
}

}  // namespace

void TServiceControl::Install() {
  if (Installed() || !ServiceFileExists()) return;
  std::wstring mainLine = SelfRegistrationLine(FFileName);
  if (!FParamsInstallAdv.empty()) mainLine += L" " + FParamsInstallAdv;
  // The executables register the services themselves; their exit codes say
  // nothing we act on; whether it worked shows when the services are opened.
  RunProcess(mainLine, SW_HIDE, NORMAL_PRIORITY_CLASS, true);
  RunProcess(SelfRegistrationLine(FSentinelFileName), SW_HIDE, NORMAL_PRIORITY_CLASS, true);
  OpenServices();
  if (Firewall_Enabled()) {
    TServiceInfo info;
    QueryConfig(info);
    Firewall_SwitchProgramm(FFileName, info.lpDisplayName, true);
  }
}

void TServiceControl::DeleteFile() {
  if (!ServiceFileExists()) return;
  // The processes of services that were just stopped may hold their files a
  // little longer; both files share one budget of failures. Once a file is
  // gone, each further attempt on it fails with file-not-found and counts.
  // The attempts take the main and the sentinel's file in turn.
  DWORD mainError = ERROR_SUCCESS;
  bool mainNext = true;
  Retry(FileRetries, [&] {
    const bool main = std::exchange(mainNext, !mainNext);
    if (::DeleteFileW((main ? FFileName : FSentinelFileName).c_str())) return aoRepeat;
    if (main) mainError = GetLastError();
    return aoFailedMayPass;
  });
  // Judged by the main file alone: when the budget ran out on the sentinel's
  // file-not-found, the last error said nothing about the main executable,
  // and a main executable still held went unreported.
  if (ServiceFileExists()) RaiseLastOSError(mainError != ERROR_SUCCESS ? mainError : ERROR_ACCESS_DENIED);
}
