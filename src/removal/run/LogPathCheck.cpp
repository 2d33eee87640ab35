#include "run/LogPathCheck.h"

#include <windows.h>

#include "Handles.h"
#include "LongPaths.h"
#include "common/Product.h"
#include "common/uRemovalRun.h"

std::optional<TFileIdentity> ProductFolderIdentity() {
  std::wstring folder;
  try {
    folder = ProductFolder();
  } catch (const Exception&) {
    return std::nullopt;  // no Program Files folder: the removal fails before it touches anything
  }
  return IdentityOfPath(ExtendedLengthPath(folder));
}

TLogFolderCheck ProductFolderRefusal(const std::optional<TFileIdentity>& aProduct, const std::wstring& aLogFile) {
  if (!aProduct) return {};
  // The walk hands over every folder from the drive down: the product folder
  // among them means the log would lie in it or below it.
  return [product = *aProduct, aLogFile](HANDLE aFolder) {
    if (IdentityOf(aFolder) == product)
      throw ELogInProductFolder(Format(rs_setup_LogFileInProductFolder.c_str(), {aLogFile, ProductFolder()}));
  };
}

void LeaveProductFolder(const std::optional<TFileIdentity>& aProduct) {
  if (!aProduct) return;
  TOwnedKernelHandle current(CreateFileW(L".", FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!current || !IsAtOrBelow(current.Get(), *aProduct)) return;
  wchar_t system[MAX_PATH + 1] = {};
  if (GetSystemDirectoryW(system, MAX_PATH + 1)) SetCurrentDirectoryW(system);
}
