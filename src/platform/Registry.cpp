/*
 * Wraps the registry calls around one current key. Names are resolved against the open key if
 * there is one and against the root key otherwise, so a second OpenKey is relative to the first.
 * Writes throw with the system's code, while opening and deleting return false and leave the code
 * as the thread's last error.
 */
#include "Registry.h"

#include <vector>

TResourceString SRegSetDataFailed{L"Failed to set data for '%s'"};
TResourceString SRegDeleteValueFailed{L"Failed to delete value '%s'"};

void TRegistry::SetRootKey(HKEY aRootKey) {
  // Without this, later calls would still go to the key opened under the former root.
  CloseKey();
  FRootKey = aRootKey;
}

bool TRegistry::OpenKey(const std::wstring& aKey, bool aCanCreate) {
  // Opened into a local, since the current key may be the parent of the new one and must stay open
  // if the call fails.
  TOwnedKey key;
  LSTATUS status = aCanCreate ? RegCreateKeyExW(Base(), aKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess,
                                                nullptr, key.Put(), nullptr)
                              : RegOpenKeyExW(Base(), aKey.c_str(), 0, FAccess, key.Put());
  if (status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));  // the key's owner keeps it across its close
    return false;
  }
  FCurrentKey = std::move(key);
  return true;
}

bool TRegistry::KeyExists(const std::wstring& aKey) const {
  TOwnedKey key;
  // Only the view bits come from the accessor's rights. A key that exists but may not be read also
  // gives false.
  return RegOpenKeyExW(Base(), aKey.c_str(), 0, KEY_READ | (FAccess & (KEY_WOW64_32KEY | KEY_WOW64_64KEY)), key.Put()) ==
         ERROR_SUCCESS;
}

void TRegistry::WriteString(const std::wstring& aName, const std::wstring& aValue) {
  // The size is in bytes and includes the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes.
  LSTATUS status = RegSetValueExW(Base(), aName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(aValue.c_str()),
                                  static_cast<DWORD>((aValue.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS)
    throw ERegistryException(Format(SRegSetDataFailed.c_str(), {aName}), static_cast<DWORD>(status));
}

void TRegistry::WriteInteger(const std::wstring& aName, DWORD aValue) {
  LSTATUS status =
      RegSetValueExW(Base(), aName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&aValue), sizeof(aValue));
  if (status != ERROR_SUCCESS)
    throw ERegistryException(Format(SRegSetDataFailed.c_str(), {aName}), static_cast<DWORD>(status));
}

bool TRegistry::DeleteValue(const std::wstring& aName) {
  LSTATUS status = RegDeleteValueW(Base(), aName.c_str());
  if (status == ERROR_FILE_NOT_FOUND) return true;
  SetLastError(static_cast<DWORD>(status));
  return status == ERROR_SUCCESS;
}

std::wstring TRegistry::ReadString(const std::wstring& aName) const {
  DWORD type = 0, size = 0;
  // The first query passes no buffer and fetches just the type and the size in bytes.
  if (RegQueryValueExW(Base(), aName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  // The extra zero element ends the text even when the value was stored without a terminator: 6
  // bytes give 4 elements, the last left at zero.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(Base(), aName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  return buffer.data();
}

bool TRegistry::ValueExists(const std::wstring& aName) const {
  return RegQueryValueExW(Base(), aName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const std::wstring& aKey) {
  // The key is opened through the accessor's own view, so that the 64-bit
  // twin deletes in the 32-bit view like the shipped program.
  auto failed = [](LSTATUS aStatus) {
    SetLastError(static_cast<DWORD>(aStatus));
    return aStatus != ERROR_SUCCESS;
  };
  TOwnedKey key;
  // The tree call with a null subkey empties the opened key but leaves the key itself, which is
  // deleted last because a key with subkeys cannot be. A failure midway can leave part of the
  // content already deleted.
  if (failed(RegOpenKeyExW(Base(), aKey.c_str(), 0, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE |
                                                        (FAccess & (KEY_WOW64_32KEY | KEY_WOW64_64KEY)),
                           key.Put())) ||
      failed(RegDeleteTreeW(key.Get(), nullptr)))
    return false;
  // Closed first, because a deleted key lingers until its last handle is closed.
  key.Reset();
  return !failed(RegDeleteKeyExW(Base(), aKey.c_str(), FAccess & (KEY_WOW64_32KEY | KEY_WOW64_64KEY), 0));
}
