#include "HelperFolder.h"

#include <windows.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cstdint>
#include <vector>

#include "SysUtils.h"

namespace {

// Names are drawn anew when one exists already; this many clashes mean
// something plants folders there, and the run does without a helper.
constexpr int kFolderNameAttempts = 10;

// 32 hexadecimal digits from the system's random source: a name that nobody
// can guess before the folder exists.
std::wstring RandomName() {
  uint8_t bytes[16] = {};
  if (!RtlGenRandom(bytes, sizeof(bytes))) RaiseLastOSError(ERROR_GEN_FAILURE);
  const wchar_t* digits = L"0123456789abcdef";
  std::wstring name;
  for (uint8_t byte : bytes) {
    name += digits[byte >> 4];
    name += digits[byte & 15];
  }
  return name;
}

// The temporary folder, ending in "\".
std::wstring TempFolder() {
  DWORD needed = GetTempPathW(0, nullptr);
  std::wstring path(needed, L'\0');
  DWORD length = GetTempPathW(needed, path.data());
  if (length == 0 || length >= needed) RaiseLastOSError(GetLastError());
  path.resize(length);
  return IncludeTrailingPathDelimiter(path);
}

}  // namespace

// Whatever the temporary folder passes on is dropped: the system's own lets
// every user add files to what is made in it, and a library planted beside the
// helper under the name of one it imports would run with the helper's rights.
TOwnedLocalMemory HelperFolderSecurity() {
  TOwnedKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) RaiseLastOSError(GetLastError());
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<uint64_t> buffer(size / sizeof(uint64_t) + 1);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) RaiseLastOSError(GetLastError());
  TOwnedLocalMemory sidText;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                              reinterpret_cast<LPWSTR*>(sidText.Put())))
    RaiseLastOSError(GetLastError());
  std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;") +
                      static_cast<const wchar_t*>(sidText.Get()) + L")";
  TOwnedLocalMemory descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                            reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put()),
                                                            nullptr))
    RaiseLastOSError(GetLastError());
  return descriptor;
}

std::wstring NewHelperFolder() {
  TOwnedLocalMemory descriptor = HelperFolderSecurity();
  SECURITY_ATTRIBUTES security{sizeof(security), descriptor.Get(), FALSE};
  const std::wstring temp = TempFolder();
  for (int attempt = 0; attempt < kFolderNameAttempts; ++attempt) {
    std::wstring folder = temp + L"Uninstall-" + RandomName();
    if (CreateDirectoryW(folder.c_str(), &security)) return folder + L"\\";
    DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) RaiseLastOSError(error);
  }
  RaiseLastOSError(ERROR_ALREADY_EXISTS);
}
