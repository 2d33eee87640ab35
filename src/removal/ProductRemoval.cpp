#include "ProductRemoval.h"

#include <windows.h>

#include "FolderDeleteProgress.h"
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

// The services that the manager drops at the next restart.
void LogServicesLeft(const TRemovalOutcome& aOutcome) {
  for (const std::wstring& service : aOutcome.ServicesDeletedAtRestart)
    LogStep(llWarning, L"Restart", L"service " + service + L": deleted, gone from the list at the next restart");
}

// A service process may still hold a file for a while after its service
// stopped: every deletion is followed by a pause that gives it time to let
// go, the last one included, before the file is looked for again.
constexpr TRetryLimits kProductFileRetries{kDeleteAttemptsPerFile, kPauseAfterFoundFileMs, true};

void StopAndDeleteTheServices(const std::vector<std::wstring>& aServices) {
  TRemovalStepRun step(rsStopServices);
  LogServiceStates(aServices, L"before stop and delete");
  int stopped = 0;
  try {
    stopped = StopAndDeleteServices(aServices);
  } catch (...) {
    LogServiceStates(aServices, L"after the failed stop and delete");
    throw;
  }
  LogServiceStates(aServices, L"after stop and delete");
  step.SetDone(std::to_wstring(stopped) + L" of " + std::to_wstring(aServices.size()) +
               L" services found, stopped and deleted");
}

void DeleteTheProductFiles(const std::vector<TProductFile>& aFiles) {
  TRemovalStepRun step(rsDeleteFiles);
  const int deleted = DeleteProductFiles(aFiles);
  step.SetDone(std::to_wstring(deleted) + L" of " + std::to_wstring(aFiles.size()) + L" product files deleted");
}

// Everything in the folder but the uninstaller's own parts, followed on the
// splash window as it goes.
void DeleteTheProductFolder(const TProduct& aProduct) {
  TRemovalStepRun step(rsRemoveFolder);
  const std::wstring& folder = aProduct.Folder;
  const bool existed = DirectoryExists(folder);
  TFolderDeleteProgress progress(folder);
  TFolderTreeOutcome tree;
  progress.Follow(tree);
  {
    TKeepUninstaller keep(aProduct.Uninstaller);
    ProcessFolderTree(folder, folder, kFolderMask, ftaDelete, true, true, nullptr, &tree);
  }
  progress.Finish(tree);
  tree.OnTried = nullptr;
  LogProductFolder(folder, existed, tree);
  step.SetDone(std::to_wstring(tree.FilesDeleted) + L" files and " + std::to_wstring(tree.FoldersRemoved) +
               L" folders deleted, " + std::to_wstring(tree.Left.size()) + L" left" + progress.CountText());
}

}  // namespace

// Each part is taken off when it is found, whatever became of the others: an
// earlier run that stopped half-way, or an administrator, may have left any of
// them. The service pair's own controller answers "not installed" as soon as
// the main service is missing, which is right for the installer and the
// update, but would leave a running sentinel (and the folder it holds) here.
//
// The uninstaller's own file and language folder stay until the removal has
// succeeded (UninstallerRemoval.h).
TRemovalOutcome RemoveProduct(const TProduct& aProduct) {
  StopAndDeleteTheServices(aProduct.Services);
  DeleteTheProductFiles(aProduct.Files);
  DeleteTheProductFolder(aProduct);
  TRemovalOutcome outcome;
  outcome.ServicesDeletedAtRestart = ServicesMarkedForDeletion(aProduct.Services);
  LogServicesLeft(outcome);
  return outcome;
}

int DeleteProductFiles(const std::vector<TProductFile>& aFiles) {
  int deleted = 0;
  for (const TProductFile& product : aFiles) {
    const std::wstring& file = product.Path;
    bool found = false;
    int attempts = 0;
    DWORD lastError = ERROR_SUCCESS;
    Retry(kProductFileRetries, [&] {
      if (!FileExists(file)) return aoDone;
      found = true;
      ++attempts;
      // Through a handle: no link on the path is followed, no oplock waited for.
      if (const DWORD error = DeleteWithoutLinks(file, false)) lastError = error;
      return aoFailedMayPass;
    });
    const bool gone = !FileExists(file);
    if (found && gone) ++deleted;
    LogProductFile(product.Relative, found, attempts, gone, lastError);
  }
  return deleted;
}

void RegisterUninstall(bool ARegister) {
  TRegistry registry(KEY_ALL_ACCESS | KEY_PROGRAM_VIEW);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (ARegister) {
    if (!registry.OpenKey(kProductKey, true)) {
      const DWORD error = GetLastError();
      const std::wstring key = std::wstring(L"HKEY_LOCAL_MACHINE\\") + kProductKey;
      throw EOSError(Format(rs_err_UninstallKeyNotCreated.c_str(), {key}), error);
    }
    const std::wstring folder = ProductFolder();
    const std::wstring uninstaller = folder + kUninstallerFile;
    // Quoted: a path with spaces left bare would let a planted
    // "C:\Program.exe" run in the uninstaller's place.
    const std::wstring quoted = L"\"" + uninstaller + L"\"";
    registry.WriteString(L"DisplayName", rs_setup_ProductName.str());
    registry.WriteString(L"DisplayIcon", uninstaller);
    registry.WriteString(L"UnInstallString", quoted);
    registry.WriteString(L"QuietUninstallString", quoted + L" /quiet");
    WriteEntryDetails(registry, folder);
  } else {
    const std::wstring before = RunLogOpen() ? ProductKeyStateText() : L"";
    if (registry.OpenKey(kUninstallParentKey, false))
      registry.DeleteKey(kProductKeyName);  // best effort: a key that stays is not an error
    LogProductKey(before);
  }
}
