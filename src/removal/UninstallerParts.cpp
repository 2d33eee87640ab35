#include "UninstallerParts.h"

#include <windows.h>

#include <optional>

#include "FolderTree.h"
#include "LongPaths.h"
#include "OpenInFolder.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

namespace {

struct TFileId {
  DWORD Volume, IndexHigh, IndexLow;
  bool operator==(const TFileId&) const = default;
};

// Who a file or folder is, whatever name or letter case reaches it.
std::optional<TFileId> FileIdOf(const std::wstring& aPath) {
  TOwnedKernelHandle file(CreateFileW(aPath.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  return TFileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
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
  std::optional<TFileId> folder = FileIdOf(aFolder);
  if (!folder) return {};
  for (std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(aPath));
       !parent.empty() && parent.back() != L':';) {
    if (FileIdOf(parent) == folder) return aPath.substr(parent.size() + 1);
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

TKeepUninstaller::TKeepUninstaller(const TUninstallerParts& aParts) {
  if (aParts.Empty()) return;
  VisitFolderTree(aParts.LanguageFolder, [this](const std::wstring& aPath, unsigned long aAttributes) {
    if (aAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    // Never waiting on another program's opportunistic lock: such a file is
    // not kept, and the removal goes on.
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle file = OpenInFolderWithoutWaiting(nullptr, L"\\??\\" + ExtendedLengthPath(aPath).substr(4),
                                                         GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, odOpen,
                                                         false, error);
    if (file) FHeld.push_back(std::move(file));
  });
}
