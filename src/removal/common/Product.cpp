#include "common/Product.h"

#include <windows.h>

#include <optional>

#include "FileIdentity.h"
#include "Handles.h"
#include "LongPaths.h"
#include "MachineView.h"
#include "OpenInFolder.h"
#include "common/ProductConstants.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

namespace {

// The real Program Files folder or none: a "Keepcase" folder in a stand-in
// for it is somebody else's.
std::wstring ProgramFiles() { return GetSpecialFolderOrRaise(CSIDL_PROGRAM_FILES_OF_PROGRAM); }

// Where aProgramFiles really is, ending in "". An administrator may have
// moved the folder and left a junction at the name the system gives; the
// removal's deletes refuse a link anywhere on a path, so the folder is
// resolved here, once, as the administrator placed it. Only this folder is:
// the product folder and all below it are taken as they stand, and a link
// there is never followed. A folder that cannot be opened stays as named.
std::wstring Resolved(const std::wstring& aProgramFiles) {
  const TOwnedKernelHandle folder(CreateFileW(aProgramFiles.c_str(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::wstring resolved = folder ? FinalPathOf(folder.Get()) : std::wstring();
  return resolved.empty() ? aProgramFiles : IncludeTrailingPathDelimiter(resolved);
}

// The path with every short (8.3) name spelt out; the path itself when the
// system cannot say.
std::wstring LongNamesOf(const std::wstring& aPath) {
  // Most paths fit the first guess, and each call walks the path's folders
  // again: a second call only for a longer one, with the size the first asked for.
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetLongPathNameW(aPath.c_str(), path.data(), static_cast<DWORD>(path.size()));
  if (length >= path.size()) {
    path.assign(length, L'\0');
    length = GetLongPathNameW(aPath.c_str(), path.data(), static_cast<DWORD>(path.size()));
  }
  if (length == 0 || length >= path.size()) return aPath;
  path.resize(length);
  return path;
}

// aPath's part below aFolder when one of aPath's folders is aFolder itself;
// empty otherwise.
std::wstring RelativeBelow(const std::wstring& aPath, const std::wstring& aFolder) {
  const std::optional<TFileIdentity> folder = IdentityOfPath(aFolder);
  if (!folder) return {};
  for (std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(aPath));
       !parent.empty() && parent.back() != L':';) {
    if (IdentityOfPath(parent) == folder) return aPath.substr(parent.size() + 1);
    std::wstring next = ExcludeTrailingPathDelimiter(ExtractFilePath(parent));
    if (next.size() >= parent.size()) break;
    parent = std::move(next);
  }
  return {};
}

}  // namespace

std::vector<std::wstring> TUninstallerParts::Paths() const {
  if (Empty()) return {};
  return {Program, LanguageFolder};
}

TUninstallerParts UninstallerPartsIn(const std::wstring& aProductFolder) {
  const std::wstring program = GetProgramName();
  if (program.empty()) return {};
  const std::wstring relative = RelativeBelow(ExtendedLengthPath(LongNamesOf(program)), aProductFolder);
  if (relative.empty()) return {};
  // Spelt below the product folder as the caller spells it, which is how the
  // folder walk lists the same entries.
  TUninstallerParts parts;
  parts.Program = IncludeTrailingPathDelimiter(aProductFolder) + relative;
  const std::wstring name = ExtractFileName(parts.Program);
  const size_t dot = name.rfind(L'.');
  parts.LanguageFolder = ExtractFilePath(parts.Program) + (dot == std::wstring::npos ? name : name.substr(0, dot));
  return parts;
}

std::wstring ProductFolder() { return ProgramFiles() + kProductFolder; }

TProduct ProductOnThisMachine() {
  const std::wstring programFiles = Resolved(ProgramFiles());
  TProduct product;
  product.FolderShown = programFiles + kProductFolder;
  product.Folder = ExtendedLengthPath(product.FolderShown);
  // The long form reaches each file however long the Program Files path is.
  for (const wchar_t* relative : kProductFiles)
    product.Files.push_back({relative, ExtendedLengthPath(programFiles + relative)});
  product.Services = {kMainServiceName, kSentinelServiceName};
  product.Uninstaller = UninstallerPartsIn(product.Folder);
  return product;
}
