// The removal steps of uSetupFunc: services, product files, folder, and the
// entry under the Uninstall key.
#include <windows.h>

#include "FolderTree.h"
#include "Leftovers.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "Registry.h"
#include "SelfRemoval.h"
#include "ServiceRemoval.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

namespace {

// Built afresh at every use: the folder is whatever the system says now.
std::wstring ProgramFiles() { return GetSpecialFolder(CSIDL_PROGRAM_FILES_OF_PROGRAM); }

}  // namespace

std::wstring ProductFolder() { return ProgramFiles() + kProductFolder; }

// Each part is taken off when it is found, whatever became of the others: an
// earlier run that stopped half-way, or an administrator, may have left any of
// them. The service pair's own controller answers "not installed" as soon as
// the main service is missing, which is right for the installer and the
// update, but would leave a running sentinel (and the folder it holds) here.
//
// What stays in the folder (a file another program holds) is scheduled for
// deletion at the next restart. The uninstaller's own file and language
// folder stay until the removal has succeeded; its helper takes them then.
TRemovalOutcome RemoveProduct() {
  const std::vector<std::wstring> services = {kMainServiceName, kSentinelServiceName};
  StopAndDeleteServices(services);
  DeleteProductFiles();
  const std::wstring folder = ProductFolder();
  TRemovalOutcome outcome;
  {
    const std::vector<std::wstring> uninstaller = UninstallerPartsIn(folder);
    TKeepUninstaller keep(uninstaller);
    ProcessFolderTree(folder, folder, kFolderMask, ftaDelete, true, true, nullptr);
    ScheduleLeftovers(folder, uninstaller, outcome);
  }
  outcome.ServicesDeletedAtRestart = ServicesStillListed(services);
  return outcome;
}

void DeleteProductFiles() {
  for (const wchar_t* relative : kProductFiles) {
    for (int attempt = 1; attempt <= kDeleteAttemptsPerFile; ++attempt) {
      // The long form reaches the file however long the Program Files path is.
      const std::wstring path = ExtendedLengthPath(ProgramFiles() + relative);
      if (FileExists(path)) {
        // A service process may still hold the file for a while after its
        // service stopped; the pause gives it time to let go.
        DeleteFileW(path.c_str());
        Sleep(kPauseAfterFoundFileMs);
      }
      if (!FileExists(path)) break;
    }
  }
}

void RegisterUninstall(bool ARegister) {
  const std::wstring uninstaller = ProgramFiles() + kUninstallerFile;
  TRegistry registry(KEY_ALL_ACCESS | KEY_PROGRAM_VIEW);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (ARegister) {
    if (!registry.OpenKey(kProductKey, true)) return;
    registry.WriteString(L"DisplayName", rs_setup_ProductName.str());
    registry.WriteString(L"DisplayIcon", uninstaller);
    registry.WriteString(L"UnInstallString", uninstaller);
  } else {
    if (!registry.OpenKey(kUninstallParentKey, false)) return;
    registry.DeleteKey(kProductKeyName);  // best effort: a key that stays is not an error
  }
}
