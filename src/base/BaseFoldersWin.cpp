#include "BaseFoldersWin.h"

#include <shlobj.h>

#include <cwchar>

#include "SysUtils.h"

namespace {

// The customary size of the first request; a longer path costs one more call.
constexpr DWORD kTemporaryPathFirstSize = 200;
// The path is asked for again only if it grew between two calls, which a
// setting changed at that very moment could do; this many tries are plenty.
constexpr int kTemporaryPathAttempts = 4;

std::wstring TemporaryFolder() {
  DWORD size = kTemporaryPathFirstSize;
  for (int attempt = 0; attempt < kTemporaryPathAttempts; ++attempt) {
    std::wstring path(size, L'\0');
    DWORD length = GetTempPathW(size, path.data());
    if (length == 0) RaiseLastOSError(GetLastError());
    if (length < size) {
      path.resize(length);
      return path;
    }
    // Too small: the answer is the size needed, terminating zero included.
    size = length + 1;
  }
  RaiseLastOSError(ERROR_INSUFFICIENT_BUFFER);
}

// The folder as SHGetFolderPathW gives it, created only when asked, with "\"
// appended: a lone "\" when the shell cannot give it.
std::wstring ShellFolderOrDelimiter(int aCSIDL, bool aForceFolder) {
  std::wstring path(MAX_PATH, L'\0');
  SHGetFolderPathW(nullptr, aForceFolder ? aCSIDL | CSIDL_FLAG_CREATE : aCSIDL, nullptr, SHGFP_TYPE_CURRENT,
                   path.data());
  path.resize(wcsnlen(path.data(), path.size()));
  return IncludeTrailingPathDelimiter(path);
}

}  // namespace

const TInterfacedObject2Class& TBaseFoldersWin::ClassInfo() {
  static const TClassOf<TBaseFoldersWin> info(L"TBaseFoldersWin", &TInterfacedObject2::ClassInfo(),
                                              {InterfaceEntry<TBaseFoldersWin, IBaseFolders>()});
  return info;
}

const TClass& TBaseFoldersWin::ClassType() const { return ClassInfo(); }

std::wstring TBaseFoldersWin::GetFolder(int ACSIDL, bool AForceFolder) {
  if (ACSIDL == CSIDL_BASE_TEMPORARY) return TemporaryFolder();
  return ShellFolderOrDelimiter(ACSIDL, AForceFolder);
}

void BaseFoldersWin_Initialization() {
  TRegisteredInterfaces::Default().Register(IBaseFolders::IID, TBaseFoldersWin::ClassInfo());
}
