#include "RemovalLog.h"

#include <atomic>
#include <vector>

#include "BaseLogFile.h"
#include "BaseLogger.h"
#include "Handles.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "SysUtils.h"
#include "uModuleInfo.h"

namespace {

std::atomic<bool> GRunLogOpen{false};

// "DOMAIN\name" of the process's user; "unknown" when the system does not say.
std::wstring UserName() {
  TOwnedKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return L"unknown";
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<uint64_t> buffer(size / sizeof(uint64_t) + 1);  // whole words keep the SID aligned
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return L"unknown";
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) return L"unknown";
  return std::wstring(domain) + L"\\" + name;
}

std::wstring QuotedArguments() {
  std::wstring text;
  for (const std::wstring& argument : CommandLineArguments())
    text += (text.empty() ? L"\"" : L" \"") + argument + L"\"";
  return text.empty() ? L"none" : text;
}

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

}  // namespace

void OpenRunLog(const std::wstring& aFileName) {
  TInterfaceRef<ILogWriter> writer(new TBaseLogFileWriter(aFileName, L"uninstall"));
  InterfaceCast<IBaseLogger>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogger::IID))
      ->AddWriter(writer);
  GRunLogOpen = true;
}

bool RunLogOpen() { return GRunLogOpen; }

void LogRunStart(bool aAdministrator, LANGID aLanguage) {
  LogStep(llInfo, L"Start",
          Format(L"%s, version %s; arguments: %s; user: %s; administrator rights: %s; language: %d",
                 {ModuleName(false), ModuleVersion(), QuotedArguments(), UserName(), aAdministrator ? L"yes" : L"no",
                  aLanguage}));
}

std::wstring SystemErrorText(DWORD aErrorCode) {
  return L"system error " + std::to_wstring(aErrorCode) + L": " + SysErrorMessage(aErrorCode);
}

std::wstring ServiceStateText(const wchar_t* aServiceName) {
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return L"cannot be looked at, " + SystemErrorText(GetLastError());
  TOwnedServiceHandle service(OpenServiceW(manager.Get(), aServiceName, SERVICE_QUERY_STATUS));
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

std::wstring ProductKeyStateText() {
  TOwnedKey key;
  const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ | KEY_PROGRAM_VIEW, key.Put());
  if (status == ERROR_SUCCESS) return L"present";
  if (status == ERROR_FILE_NOT_FOUND) return L"not present";
  return L"cannot be read, " + SystemErrorText(static_cast<DWORD>(status));
}

void LogServiceStates(const wchar_t* aWhen) {
  if (!RunLogOpen()) return;
  for (const wchar_t* name : {kMainServiceName, kSentinelServiceName})
    LogStep(llInfo, L"Services", Format(L"%s %s: %s", {name, aWhen, ServiceStateText(name)}));
}

void LogProductFile(const wchar_t* aRelativePath, bool aFound, int aAttempts, bool aGone, DWORD aLastError) {
  if (!aFound) {
    LogStep(llInfo, L"Files", Format(L"%s: not present", {aRelativePath}));
  } else if (aGone) {
    LogStep(llInfo, L"Files", Format(L"%s: deleted, attempts: %d", {aRelativePath, aAttempts}));
  } else {
    LogStep(llWarning, L"Files", Format(L"%s: left in place after %d attempts, in use: %s",
                                        {aRelativePath, aAttempts, SystemErrorText(aLastError)}));
  }
}

void LogProductFolder(const std::wstring& aFolder, bool aExisted, const TFolderTreeOutcome& aOutcome) {
  if (!aExisted) {
    LogStep(llInfo, L"Folder", OrdinaryPath(aFolder) + L": not present");
    return;
  }
  LogStep(aOutcome.Left.empty() ? llInfo : llWarning, L"Folder",
          Format(L"%s: files deleted: %d, folders removed: %d, left: %d",
                 {OrdinaryPath(aFolder), aOutcome.FilesDeleted, aOutcome.FoldersRemoved, aOutcome.Left.size()}));
  for (const TFolderTreeOutcome::TLeft& left : aOutcome.Left)
    LogStep(llWarning, L"Folder", Format(L"left: %s: %s", {OrdinaryPath(left.Path), SystemErrorText(left.Error)}));
}

void LogProductKey(const std::wstring& aBefore) {
  if (!RunLogOpen()) return;
  const std::wstring now = ProductKeyStateText();
  LogStep(now == L"not present" ? llInfo : llWarning, L"Uninstall key",
          Format(L"HKLM\\%s: %s before, %s now", {kProductKey, aBefore, now}));
}

void LogLeftover(const TLeftover& aLeftover) {
  const std::wstring path = OrdinaryPath(aLeftover.Path);
  std::wstring text;
  if (aLeftover.IsFolder) {
    text = path + L"\\: not removed (" + SystemErrorText(aLeftover.DeleteError) +
           L"); removed at the next restart if it is empty by then";
  } else if (!aLeftover.MovedTo.empty()) {
    text = path + L": in use (" + SystemErrorText(aLeftover.DeleteError) + L"); moved to " +
           OrdinaryPath(aLeftover.MovedTo) + L", deleted there at the next restart";
  } else {
    text = path + L": in use (" + SystemErrorText(aLeftover.DeleteError) + L") and cannot be moved (" +
           SystemErrorText(aLeftover.MoveError) +
           L"); deleted at the next restart by its path: restart before installing the product again";
  }
  for (const std::wstring& holder : aLeftover.HeldBy) text += L"; held by " + holder;
  LogStep(llWarning, L"Restart", text);
}

void LogUninstallerPart(const std::wstring& aPart, const std::wstring& aMovedTo, DWORD aMoveError) {
  if (aMovedTo.empty())
    LogStep(llWarning, L"Uninstaller", OrdinaryPath(aPart) + L": cannot be moved out of the product folder (" +
                                           SystemErrorText(aMoveError) + L")");
  else
    LogStep(llInfo, L"Uninstaller", OrdinaryPath(aPart) + L": moved to " + OrdinaryPath(aMovedTo));
}

void LogPrivateFolder(const std::wstring& aFolder, DWORD aError) {
  if (aError == 0)
    LogStep(llInfo, L"Restart", OrdinaryPath(aFolder) + L"\\: the run's private folder, deleted with what it holds"
                                                        L" at the next restart");
  else
    LogStep(llWarning, L"Restart", OrdinaryPath(aFolder) + L"\\: the run's private folder cannot be scheduled for"
                                                           L" deletion (" + SystemErrorText(aError) + L")");
}
