#include "ProductEntry.h"

#include <algorithm>
#include <cstdint>

#include "FolderTree.h"
#include "common/ProductConstants.h"
#include "MachineView.h"
#include "Registry.h"
#include "SysUtils.h"
#include "common/Product.h"
#include "common/uSetupFunc.h"
#include "uVersionInfo.h"

namespace {

// "yyyymmdd" of the registration's local day, the form the lists of installed
// programs read.
std::wstring LocalDateText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Format(L"%.4d%.2d%.2d", {now.wYear, now.wMonth, now.wDay});
}

}  // namespace

std::wstring FileVersionText(const std::wstring& aFile) {
  const TVersionInfo info(aFile);
  const VS_FIXEDFILEINFO* fixed = info.FixedFileInfo();
  if (!fixed) return {};
  return Format(L"%u.%u.%u.%u", {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                 HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)});
}

// The size is an estimate the list shows: a file whose size cannot be read
// counts as empty rather than failing the registration.
DWORD FolderSizeKB(const std::wstring& aFolder) {
  uint64_t bytes = 0;
  VisitFolderTree(aFolder, [&bytes](const std::wstring& aPath, unsigned long aAttributes) {
    if (aAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(aPath.c_str(), GetFileExInfoStandard, &data))
      bytes += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  });
  return static_cast<DWORD>(std::min<uint64_t>((bytes + 1023) / 1024, MAXDWORD));
}

void WriteEntryDetails(TRegistry& aEntry, const std::wstring& aProductFolder) {
  // Inventory tools take the installed version from here; a version left from
  // an earlier installation would be wrong, so it goes when there is none now.
  const std::wstring version = FileVersionText(aProductFolder + kServerExecutable);
  if (!version.empty()) {
    aEntry.WriteString(L"DisplayVersion", version);
  } else if (!aEntry.DeleteValue(L"DisplayVersion")) {
    const DWORD error = GetLastError();
    throw ERegistryException(Format(SRegDeleteValueFailed.c_str(), {std::wstring(L"DisplayVersion")}), error);
  }
  aEntry.WriteString(L"Publisher", rs_setup_Publisher.str());
  aEntry.WriteString(L"InstallLocation", aProductFolder);
  aEntry.WriteInteger(L"EstimatedSize", FolderSizeKB(aProductFolder));
  aEntry.WriteString(L"InstallDate", LocalDateText());
  // The product has neither a change nor a repair of its own: the list then
  // offers only the removal.
  aEntry.WriteInteger(L"NoModify", 1);
  aEntry.WriteInteger(L"NoRepair", 1);
}

void RegisterProductEntry() {
  TRegistry registry(KEY_ALL_ACCESS | KEY_PROGRAM_VIEW);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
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
}
