// The removal steps of uSetupFunc: services, product files, folder, and the
// entry under the Uninstall key.
#include <windows.h>

#include "FolderTree.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "Registry.h"
#include "RemovalLog.h"
#include "RemovalSteps.h"
#include "SysUtils.h"
#include "uSetup.h"
#include "uSetupFunc.h"

namespace {

// Built afresh at every use: the folder is whatever the system says now. The
// real Program Files folder or none: a "Keepcase" folder in a stand-in for it
// is somebody else's.
std::wstring ProgramFiles() { return GetSpecialFolderOrRaise(CSIDL_PROGRAM_FILES_OF_PROGRAM); }

}  // namespace

void RemoveProduct() {
  ReportRemovalStep(rsStopServices);
  LogServiceStates(L"before stop and delete");
  {
    TServiceControl services;  // released on every path, a failure included
    services.SetName(kMainServiceName);
    services.SetSentinelName(kSentinelServiceName);
    try {
      services.Uninstall();
    } catch (...) {
      LogServiceStates(L"after the failed stop and delete");
      throw;
    }
    LogServiceStates(L"after stop and delete");
    ReportRemovalStep(rsDeleteFiles);
    DeleteProductFiles();
  }
  ReportRemovalStep(rsRemoveFolder);
  const std::wstring folder = ProgramFiles() + kProductFolder;
  const bool existed = DirectoryExists(folder);
  TFolderTreeOutcome outcome;
  ProcessFolderTree(folder, folder, kFolderMask, ftaDelete, true, true, nullptr, &outcome);
  LogProductFolder(folder, existed, outcome);
}

void DeleteProductFiles() {
  for (const wchar_t* relative : kProductFiles) {
    bool found = false, gone = false;
    int attempts = 0;
    DWORD lastError = ERROR_SUCCESS;
    for (int attempt = 1; attempt <= kDeleteAttemptsPerFile && !gone; ++attempt) {
      attempts = attempt;
      const std::wstring path = ProgramFiles() + relative;
      if (FileExists(path)) {
        found = true;
        // A service process may still hold the file for a while after its
        // service stopped; the pause gives it time to let go.
        if (!DeleteFileW(path.c_str())) lastError = GetLastError();
        Sleep(kPauseAfterFoundFileMs);
      }
      gone = !FileExists(path);
    }
    LogProductFile(relative, found, attempts, gone, lastError);
  }
}

void RegisterUninstall(bool ARegister) {
  const std::wstring uninstaller = ProgramFiles() + kUninstallerFile;
  TRegistry registry(KEY_ALL_ACCESS | KEY_PROGRAM_VIEW);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (ARegister) {
    if (!registry.OpenKey(kProductKey, true)) return;
    // Quoted: a path with spaces left bare would let a planted
    // "C:\Program.exe" run in the uninstaller's place.
    const std::wstring quoted = L"\"" + uninstaller + L"\"";
    registry.WriteString(L"DisplayName", rs_setup_ProductName.str());
    registry.WriteString(L"DisplayIcon", uninstaller);
    registry.WriteString(L"UnInstallString", quoted);
    registry.WriteString(L"QuietUninstallString", quoted + L" /quiet");
  } else {
    const std::wstring before = RunLogOpen() ? ProductKeyStateText() : L"";
    if (registry.OpenKey(kUninstallParentKey, false))
      registry.DeleteKey(kProductKeyName);  // best effort: a key that stays is not an error
    LogProductKey(before);
  }
}
