#include "FileOwner.h"

#include <aclapi.h>
#include <sddl.h>

#include "Handles.h"
#include "SysUtils.h"

namespace {

std::vector<BYTE> SidBytes(PSID aSid) {
  if (!aSid || !IsValidSid(aSid)) return {};
  const BYTE* bytes = static_cast<const BYTE*>(aSid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(aSid));
}

}  // namespace

std::vector<BYTE> OwnerOf(HANDLE aHandle) {
  PSID owner = nullptr;
  TOwnedLocalMemory descriptor;
  if (GetSecurityInfo(aHandle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      descriptor.Put()) != ERROR_SUCCESS)
    return {};
  return SidBytes(owner);
}

std::vector<BYTE> ProcessUserSid() {
  TOwnedKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<uint64_t> buffer(size / sizeof(uint64_t) + 1);  // whole words keep the SID aligned
  if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  return SidBytes(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE aType) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(aType, nullptr, sid.data(), &size)) RaiseLastOSError(GetLastError());
  sid.resize(size);
  return sid;
}

bool IsSystemAdministratorsOrUser(PSID aOwner) {
  if (!aOwner || !IsValidSid(aOwner)) return false;
  for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid})
    if (EqualSid(aOwner, WellKnownSid(type).data())) return true;
  std::vector<BYTE> user = ProcessUserSid();
  return !user.empty() && EqualSid(aOwner, user.data());
}

namespace {

// TrustedInstaller, the service account that owns the system's own files.
constexpr const wchar_t* kTrustedInstallerSid = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

bool IsTrustedWithFolders(PSID aSid) {
  if (IsSystemAdministratorsOrUser(aSid)) return true;
  PSID trustedInstaller = nullptr;
  if (!ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller)) return false;
  TOwnedLocalMemory owned(trustedInstaller);
  return EqualSid(aSid, trustedInstaller);
}

// The rights that let an account put another entry, a link among them, where
// a name in the folder was, or get them.
constexpr ACCESS_MASK kChangeRights =
    FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

}  // namespace

std::wstring OtherWhoMayChangeFolder(HANDLE aFolder) {
  const std::wstring everyone = AccountName(WellKnownSid(WinWorldSid).data());
  PSID owner = nullptr;
  PACL list = nullptr;
  TOwnedLocalMemory descriptor;
  if (GetSecurityInfo(aFolder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &list, nullptr, descriptor.Put()) != ERROR_SUCCESS ||
      !list)
    return everyone;
  // The owner may always rewrite the list.
  if (owner && !IsTrustedWithFolders(owner)) return AccountName(owner);
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  for (DWORD i = 0; i < list->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(list, i, reinterpret_cast<void**>(&header))) return everyone;
    // An entry only passed on to what is made inside applies to nothing on the path.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
    auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    ACCESS_MASK mask = allowed->Mask;
    MapGenericMask(&mask, &mapping);
    PSID account = &allowed->SidStart;
    if ((mask & kChangeRights) && !IsTrustedWithFolders(account)) return AccountName(account);
  }
  return {};
}

std::wstring AccountName(PSID aSid) {
  if (!aSid || !IsValidSid(aSid)) return L"?";
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  if (LookupAccountSidW(nullptr, aSid, name, &nameSize, domain, &domainSize, &use))
    return domain[0] ? std::wstring(domain) + L"\\" + name : std::wstring(name);
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(aSid, &text)) return L"?";
  TOwnedLocalMemory owner(text);
  return text;
}

TOwnedLocalMemory SystemAdministratorsAndUserOnly() {
  std::vector<BYTE> user = ProcessUserSid();
  if (user.empty()) RaiseLastOSError(GetLastError());
  wchar_t* userText = nullptr;
  if (!ConvertSidToStringSidW(user.data(), &userText)) RaiseLastOSError(GetLastError());
  TOwnedLocalMemory userOwner(userText);
  const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;") + userText + L")";
  TOwnedLocalMemory descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          sddl.c_str(), SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Put()), nullptr))
    RaiseLastOSError(GetLastError());
  return descriptor;
}
