#include "ProductRemains.h"

#include <windows.h>

#include <algorithm>

#include "Handles.h"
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

std::vector<std::wstring> RemainingParts(const TRemovalOutcome& aOutcome) {
  std::vector<std::wstring> parts;
  const std::vector<std::wstring>& pending = aOutcome.ServicesDeletedAtRestart;
  // No waiting here: a service that goes on its own has had its time.
  for (const std::wstring& service : ServicesStillListed({kMainServiceName, kSentinelServiceName}, 0))
    if (std::find(pending.begin(), pending.end(), service) == pending.end())
      parts.push_back(Format(rs_setup_RemainsService.c_str(), {service}));
  const std::wstring folder = ProductFolder();
  if (DirectoryExists(folder)) parts.push_back(Format(rs_setup_RemainsFolder.c_str(), {folder}));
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
