#include "ProgramPaths.h"

#include <shlobj.h>

#include <utility>

#include "Handles.h"
#include "ServiceManager.h"
#include "SysUtils.h"

namespace {

TModuleFileNameSource GModuleFileName = GetModuleFileNameW;
TSpecialFolderSource GSpecialFolder = SHGetSpecialFolderPathW;

// Whether aPath names a place by itself: "X:\..." or "\\server\share...". A
// path without its drive, or relative to the current folder, would name
// whatever lies there when it is used.
bool IsFullPath(const std::wstring& aPath) {
  const wchar_t drive = aPath.empty() ? L'\0' : towupper(aPath[0]);
  if (aPath.size() >= 3 && drive >= L'A' && drive <= L'Z' && aPath[1] == L':' && aPath[2] == L'\\') return true;
  return aPath.size() >= 3 && aPath[0] == L'\\' && aPath[1] == L'\\' && aPath[2] != L'\\';
}

// The special folder, created when missing (SHGetSpecialFolderPathW); empty
// when the shell cannot give it as a full path, with the reason in aError.
std::wstring SpecialFolderOrEmpty(WORD aCSIDL, DWORD& aError) {
  wchar_t buffer[MAX_PATH + 1] = {};
  SetLastError(ERROR_SUCCESS);
  if (!GSpecialFolder(nullptr, buffer, aCSIDL, TRUE) || !buffer[0]) {
    // The shell does not always say why; a folder it cannot give is not there.
    aError = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_PATH_NOT_FOUND;
    return {};
  }
  std::wstring folder(buffer);  // cut at the first NUL
  if (!IsFullPath(folder)) {
    aError = ERROR_BAD_PATHNAME;
    return {};
  }
  return IncludeTrailingPathDelimiter(folder);
}

}  // namespace

std::wstring GetSpecialFolder(WORD aCSIDL) {
  DWORD error = ERROR_SUCCESS;
  std::wstring folder = SpecialFolderOrEmpty(aCSIDL, error);
  if (folder.empty() && aCSIDL != CSIDL_APPDATA) folder = SpecialFolderOrEmpty(CSIDL_APPDATA, error);
  // Neither the folder nor its fallback: the caller is told, and is never
  // handed a path that names a place on whatever drive is current.
  if (folder.empty()) RaiseLastOSError(error);
  return folder;
}

std::wstring GetSpecialFolderOrRaise(WORD aCSIDL) {
  DWORD error = ERROR_SUCCESS;
  std::wstring folder = SpecialFolderOrEmpty(aCSIDL, error);
  if (folder.empty()) RaiseLastOSError(error);
  return folder;
}

std::wstring GetProgramName(bool aNameOnly) {
  const std::wstring path = FullModuleFileName(nullptr, GModuleFileName);
  if (!aNameOnly) return path;
  std::wstring name = ExtractFileName(path);
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

TModuleFileNameSource SetModuleFileNameSource(TModuleFileNameSource aSource) {
  return std::exchange(GModuleFileName, aSource ? aSource : GetModuleFileNameW);
}

TSpecialFolderSource SetSpecialFolderSource(TSpecialFolderSource aSource) {
  return std::exchange(GSpecialFolder, aSource ? aSource : SHGetSpecialFolderPathW);
}

std::wstring GetProgramPath() { return IncludeTrailingPathDelimiter(ExtractFilePath(GetProgramName())); }

static_assert(sizeof(OSVERSIONINFOW) == 276, "callers rely on the record's size");

void GetOSVersionInfo(OSVERSIONINFOW& aInfo) {
  aInfo = {};
  aInfo.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&aInfo);
#pragma GCC diagnostic pop
}

bool IsVistaOrLater() {
  OSVERSIONINFOW info;
  GetOSVersionInfo(info);
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 6;
}

int GetServiceStatus(const std::wstring& aServiceName) {
  const SC_HANDLE manager = SharedServiceManager();
  if (!manager) return -1;
  TOwnedServiceHandle service(OpenServiceW(manager, aServiceName.c_str(), SERVICE_QUERY_STATUS));
  if (!service) return -1;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.Get(), &status)) return -1;
  return static_cast<int>(status.dwCurrentState);
}
