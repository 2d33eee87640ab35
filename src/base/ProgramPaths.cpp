#include "ProgramPaths.h"

#include <shlobj.h>

#include <utility>

#include "Handles.h"
#include "ServiceManager.h"
#include "SysUtils.h"

namespace {

TModuleFileNameSource GModuleFileName = GetModuleFileNameW;

// The special folder, created when missing (SHGetSpecialFolderPathW); empty
// when the shell cannot give it, with the reason in aError.
std::wstring SpecialFolderOrEmpty(WORD aCSIDL, DWORD& aError) {
  wchar_t buffer[MAX_PATH + 1] = {};
  SetLastError(ERROR_SUCCESS);
  if (!SHGetSpecialFolderPathW(nullptr, buffer, aCSIDL, TRUE) || !buffer[0]) {
    // The shell does not always say why; a folder it cannot give is not there.
    aError = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_PATH_NOT_FOUND;
    return {};
  }
  return IncludeTrailingPathDelimiter(std::wstring(buffer));  // cut at the first NUL
}

std::wstring SpecialFolderOrEmpty(WORD aCSIDL) {
  DWORD ignored = ERROR_SUCCESS;
  return SpecialFolderOrEmpty(aCSIDL, ignored);
}

}  // namespace

std::wstring GetSpecialFolder(WORD aCSIDL) {
  std::wstring folder = SpecialFolderOrEmpty(aCSIDL);
  if (folder.empty() && aCSIDL != CSIDL_APPDATA) folder = SpecialFolderOrEmpty(CSIDL_APPDATA);
  if (folder.empty()) {
    // Neither the folder nor the fallback: the temporary folder still gives
    // callers a place to stand instead of a path relative to wherever we are.
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    folder = IncludeTrailingPathDelimiter(std::wstring(temp));
  }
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
