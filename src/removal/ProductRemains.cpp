#include "ProductRemains.h"

#include <windows.h>

#include <algorithm>

#include "FolderTree.h"
#include "Handles.h"
#include "Leftovers.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ServiceRemoval.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

bool ProductKeyExists() {
  TOwnedKey key;
  LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ | KEY_PROGRAM_VIEW, key.Put());
  return status != ERROR_FILE_NOT_FOUND;
}

namespace {

// Whether the folder (extended-length form, as are all paths here) holds
// anything that neither the restart nor the uninstaller's last step takes off.
bool FolderRemains(const std::wstring& aFolder, const TRemovalOutcome& aOutcome,
                   const std::vector<std::wstring>& aKeep) {
  if (!DirectoryExists(aFolder)) return false;
  std::vector<std::wstring> accounted = aKeep;
  for (const TLeftover& leftover : aOutcome.DeletedAtRestart) accounted.push_back(leftover.Path);
  auto isAccounted = [&](const std::wstring& aPath) {
    for (const std::wstring& path : accounted)
      if (LiesAtOrBelow(aPath, path) || LiesAtOrBelow(path, aPath)) return true;  // it, or a folder on its way
    return false;
  };
  bool remains = !isAccounted(ExcludeTrailingPathDelimiter(aFolder));
  VisitFolderTree(aFolder, [&](const std::wstring& aPath, unsigned long) { remains = remains || !isAccounted(aPath); });
  return remains;
}

}  // namespace

std::vector<std::wstring> RemainingParts(const TProduct& aProduct, const TRemovalOutcome& aOutcome,
                                         const std::vector<std::wstring>& aKeep) {
  std::vector<std::wstring> parts;
  const std::vector<std::wstring>& pending = aOutcome.ServicesDeletedAtRestart;
  // A listed service counts unless the run found it marked for deletion; no
  // waiting here: a service that goes on its own has had its time. Only the
  // others are asked about: listed or not, a marked one is no part.
  std::vector<std::wstring> unmarked;
  for (const std::wstring& service : aProduct.Services)
    if (std::find(pending.begin(), pending.end(), service) == pending.end()) unmarked.push_back(service);
  for (const std::wstring& service : ServicesStillListed(unmarked))
    parts.push_back(Format(rs_setup_RemainsService.c_str(), {service}));
  if (FolderRemains(aProduct.Folder, aOutcome, aKeep))
    parts.push_back(Format(rs_setup_RemainsFolder.c_str(), {aProduct.FolderShown}));
  if (ProductKeyExists())
    parts.push_back(Format(rs_setup_RemainsKey.c_str(), {std::wstring(L"HKEY_LOCAL_MACHINE\\") + kProductKey}));
  return parts;
}

std::wstring RemainsText(const std::vector<std::wstring>& aParts) {
  if (aParts.empty()) return {};
  std::wstring text = rs_setup_Remains.str();
  for (const std::wstring& part : aParts) text += L"\r\n" + part;
  return text;
}
