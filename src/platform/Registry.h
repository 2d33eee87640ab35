// The registry accessor: one open key at a time under a root key, with the
// access rights (and registry view) given at creation.
#pragma once

#include <windows.h>

#include <string>

#include "Handles.h"
#include "SysUtils.h"

// A value that could not be written or deleted: "Failed to set data for
// '%s'" or "Failed to delete value '%s'", the system's error on the next
// line, its code kept.
class ERegistryException : public EOSError {
public:
  using EOSError::EOSError;
};

extern TResourceString SRegSetDataFailed;
extern TResourceString SRegDeleteValueFailed;

class TRegistry {
public:
  explicit TRegistry(REGSAM aAccess = KEY_ALL_ACCESS) : FAccess(aAccess) {}

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY aRootKey);

  // Opens aKey under the root key, creating it (and missing parents) when
  // aCanCreate; the key opened before is closed. False when it cannot be
  // opened, the system's code then being the thread's last error.
  bool OpenKey(const std::wstring& aKey, bool aCanCreate);
  void CloseKey() { FCurrentKey.Reset(); }
  bool KeyExists(const std::wstring& aKey) const;

  // Writes a string value (REG_SZ) into the open key; raises ERegistryException.
  void WriteString(const std::wstring& aName, const std::wstring& aValue);
  // Writes a DWORD value (REG_DWORD) into the open key; raises ERegistryException.
  void WriteInteger(const std::wstring& aName, DWORD aValue);
  // Deletes a value of the open key; a value that is not there counts as
  // deleted. False when it could not be deleted, the system's code then being
  // the thread's last error.
  bool DeleteValue(const std::wstring& aName);
  // Reads a string value of the open key; empty when missing.
  std::wstring ReadString(const std::wstring& aName) const;
  bool ValueExists(const std::wstring& aName) const;
  // Deletes aKey (relative to the open key, or the root when none is open)
  // with all its subkeys and values. False when it could not be deleted, the
  // system's code then being the thread's last error.
  bool DeleteKey(const std::wstring& aKey);

private:
  HKEY Base() const { return FCurrentKey ? FCurrentKey.Get() : FRootKey; }
  REGSAM FAccess;
  HKEY FRootKey = HKEY_CURRENT_USER;
  TOwnedKey FCurrentKey;
};
