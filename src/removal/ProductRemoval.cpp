// The removal steps of uSetupFunc: services, product files, folder, and the
// entry under the Uninstall key.
#include <windows.h>

#include "FolderTree.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "Registry.h"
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
  {
    TServiceControl services;  // released on every path, a failure included
    services.SetName(kMainServiceName);
    services.SetSentinelName(kSentinelServiceName);
    services.Uninstall();
    DeleteProductFiles();
  }
  const std::wstring folder = ProgramFiles() + kProductFolder;
  ProcessFolderTree(folder, folder, kFolderMask, ftaDelete, true, true, nullptr);
}

void DeleteProductFiles() {
  for (const wchar_t* relative : kProductFiles) {
    for (int attempt = 1; attempt <= kDeleteAttemptsPerFile; ++attempt) {
      const std::wstring path = ProgramFiles() + relative;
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
