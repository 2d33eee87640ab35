/*
 * Deletes the product's registry key and later tells whether it is still there. The deletion
 * passes over a key that stays; the last check looks at the registry afresh and names it. Both
 * that check and the log text rest on one status query.
 */
#include "steps/UninstallKey.h"

#include <windows.h>

#include "BaseLogFile.h"
#include "Handles.h"
#include "MachineView.h"
#include "Registry.h"
#include "SysUtils.h"
#include "common/ProductConstants.h"
#include "common/RunLog.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"

namespace {

// The one look at the key: the registry's answer to opening it for reading.
LSTATUS ProductKeyStatus() {
  TOwnedKey key;
  // The view flag must match the one RemoveProductKey deletes with, or the check could look at a
  // different key.
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ | KEY_PROGRAM_VIEW, key.Put());
}

std::wstring RemoveKeyStep(TRemovalRun&) {
  RemoveProductKey();
  return {};
}

void KeyRemains(const TProduct&, const TRemovalOutcome&, const std::vector<std::wstring>&,
                std::vector<std::wstring>& aParts) {
  if (ProductKeyExists())
    aParts.push_back(Format(rs_setup_RemainsKey.c_str(), {std::wstring(L"HKEY_LOCAL_MACHINE\\") + kProductKey}));
}

}  // namespace

void RemoveProductKey() {
  const std::wstring before = RunLogOpen() ? ProductKeyStateText() : L"";
  TRegistry registry(KEY_ALL_ACCESS | KEY_PROGRAM_VIEW);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (registry.OpenKey(kUninstallParentKey, false))
    registry.DeleteKey(kProductKeyName);  // best effort: a key that stays is not an error
  if (RunLogOpen()) {
    // The level hangs on this exact text from ProductKeyStateText; reworded there alone, a
    // successful deletion would be logged as a warning.
    const std::wstring now = ProductKeyStateText();
    LogStep(now == L"not present" ? llInfo : llWarning, L"Uninstall key",
            Format(L"HKLM\\%s: %s before, %s now", {kProductKey, before, now}));
  }
}

// ERROR_ACCESS_DENIED, for example, gives true.
bool ProductKeyExists() { return ProductKeyStatus() != ERROR_FILE_NOT_FOUND; }

std::wstring ProductKeyStateText() {
  const LSTATUS status = ProductKeyStatus();
  if (status == ERROR_SUCCESS) return L"present";
  if (status == ERROR_FILE_NOT_FOUND) return L"not present";
  return L"cannot be read, " + SystemErrorText(static_cast<DWORD>(status));
}

const TRemovalStep kRemoveEntryStep{&rs_setup_StepRemoveEntry, RemoveKeyStep, KeyRemains};
