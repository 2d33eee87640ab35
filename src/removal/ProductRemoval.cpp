#include "ProductRemoval.h"

#include <windows.h>

#include "FolderEntries.h"
#include "FolderTree.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "BaseLogFile.h"
#include "Registry.h"
#include "RemovalLog.h"
#include "RemovalSteps.h"
#include "Retry.h"
#include "ServiceRemoval.h"
#include "SysUtils.h"
#include "UninstallEntry.h"
#include "uSetupFunc.h"

namespace {

// Built afresh at every use: the folder is whatever the system says now. The
// real Program Files folder or none: a "Keepcase" folder in a stand-in for it
// is somebody else's.
std::wstring ProgramFiles() { return GetSpecialFolderOrRaise(CSIDL_PROGRAM_FILES_OF_PROGRAM); }

// The services that the manager drops at the next restart.
void LogServicesLeft(const TRemovalOutcome& aOutcome) {
  for (const std::wstring& service : aOutcome.ServicesDeletedAtRestart)
    LogStep(llWarning, L"Restart", L"service " + service + L": deleted, gone from the list at the next restart");
}

// A service process may still hold a file for a while after its service
// stopped: every deletion is followed by a pause that gives it time to let
// go, the last one included, before the file is looked for again.
constexpr TRetryLimits kProductFileRetries{kDeleteAttemptsPerFile, kPauseAfterFoundFileMs, true};

}  // namespace

std::wstring ProductFolder() { return ProgramFiles() + kProductFolder; }

// Each part is taken off when it is found, whatever became of the others: an
// earlier run that stopped half-way, or an administrator, may have left any of
// them. The service pair's own controller answers "not installed" as soon as
// the main service is missing, which is right for the installer and the
// update, but would leave a running sentinel (and the folder it holds) here.
//
// The uninstaller's own file and language folder stay until the removal has
// succeeded (UninstallerRemoval.h).
TRemovalOutcome RemoveProduct(const std::wstring& aFolder, const TUninstallerParts& aUninstaller) {
  ReportRemovalStep(rsStopServices);
  LogServiceStates(L"before stop and delete");
  const std::vector<std::wstring> services = {kMainServiceName, kSentinelServiceName};
  try {
    StopAndDeleteServices(services);
  } catch (...) {
    LogServiceStates(L"after the failed stop and delete");
    throw;
  }
  LogServiceStates(L"after stop and delete");
  ReportRemovalStep(rsDeleteFiles);
  DeleteProductFiles();
  ReportRemovalStep(rsRemoveFolder);
  const bool existed = DirectoryExists(aFolder);
  TFolderTreeOutcome tree;
  {
    TKeepUninstaller keep(aUninstaller);
    ProcessFolderTree(aFolder, aFolder, kFolderMask, ftaDelete, true, true, nullptr, &tree);
  }
  LogProductFolder(aFolder, existed, tree);
  TRemovalOutcome outcome;
  outcome.ServicesDeletedAtRestart = ServicesMarkedForDeletion(services);
  LogServicesLeft(outcome);
  return outcome;
}

void DeleteProductFiles() {
  for (const wchar_t* relative : kProductFiles) {
    // The long form reaches the file however long the Program Files path is.
    auto path = [relative] { return ExtendedLengthPath(ProgramFiles() + relative); };
    bool found = false;
    int attempts = 0;
    DWORD lastError = ERROR_SUCCESS;
    Retry(kProductFileRetries, [&] {
      const std::wstring file = path();
      if (!FileExists(file)) return aoDone;
      found = true;
      ++attempts;
      // Through a handle: no link on the path is followed, no oplock waited for.
      if (const DWORD error = DeleteWithoutLinks(file, false)) lastError = error;
      return aoFailedMayPass;
    });
    LogProductFile(relative, found, attempts, !FileExists(path()), lastError);
  }
}

void RegisterUninstall(bool ARegister) {
  const std::wstring uninstaller = ProgramFiles() + kUninstallerFile;
  TRegistry registry(KEY_ALL_ACCESS | KEY_PROGRAM_VIEW);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (ARegister) {
    if (!registry.OpenKey(kProductKey, true)) {
      const DWORD error = GetLastError();
      const std::wstring key = std::wstring(L"HKEY_LOCAL_MACHINE\\") + kProductKey;
      throw EOSError(Format(rs_err_UninstallKeyNotCreated.c_str(), {key}), error);
    }
    // Quoted: a path with spaces left bare would let a planted
    // "C:\Program.exe" run in the uninstaller's place.
    const std::wstring quoted = L"\"" + uninstaller + L"\"";
    registry.WriteString(L"DisplayName", rs_setup_ProductName.str());
    registry.WriteString(L"DisplayIcon", uninstaller);
    registry.WriteString(L"UnInstallString", quoted);
    registry.WriteString(L"QuietUninstallString", quoted + L" /quiet");
    WriteEntryDetails(registry, ProductFolder());
  } else {
    const std::wstring before = RunLogOpen() ? ProductKeyStateText() : L"";
    if (registry.OpenKey(kUninstallParentKey, false))
      registry.DeleteKey(kProductKeyName);  // best effort: a key that stays is not an error
    LogProductKey(before);
  }
}
