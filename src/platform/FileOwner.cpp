#include "FileOwner.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <cstring>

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

// The accounts trusted with folders wherever the run is: asked once.
const std::vector<std::vector<BYTE>>& TrustedWithFolders() {
  static const std::vector<std::vector<BYTE>> trusted = [] {
    std::vector<std::vector<BYTE>> sids = {WellKnownSid(WinLocalSystemSid), WellKnownSid(WinBuiltinAdministratorsSid)};
    PSID trustedInstaller = nullptr;
    if (ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller)) {
      TOwnedLocalMemory owned(trustedInstaller);
      sids.push_back(SidBytes(trustedInstaller));
    }
    return sids;
  }();
  return trusted;
}

bool IsTrustedWithFolders(PSID aSid, PSID aAlsoTrusted) {
  for (const std::vector<BYTE>& trusted : TrustedWithFolders())
    if (EqualSid(aSid, const_cast<BYTE*>(trusted.data()))) return true;
  return aAlsoTrusted && EqualSid(aSid, aAlsoTrusted);
}

// The rights that let an account put another entry, a link among them, where
// a name in the folder was, or get them.
constexpr ACCESS_MASK kChangeRights =
    FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
// Those that let an account put another folder where one on a path is.
constexpr ACCESS_MASK kWayThroughRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

// The security identifier at aAt within an entry that ends at aEnd; null when
// the entry is too short to hold it.
PSID SidWithin(const BYTE* aAt, const BYTE* aEnd) {
  constexpr ptrdiff_t kFixedPart = 8;  // revision, count, authority
  if (aEnd - aAt < kFixedPart) return nullptr;
  if (aEnd - aAt < kFixedPart + 4 * static_cast<ptrdiff_t>(aAt[1])) return nullptr;
  PSID sid = const_cast<BYTE*>(aAt);
  return IsValidSid(sid) ? sid : nullptr;
}

// What an allow entry grants, and to whom: the rights (generic ones mapped to
// a folder's) and the one or two accounts that must hold them.
struct TGrant {
  ACCESS_MASK Rights = 0;
  PSID Accounts[2] = {nullptr, nullptr};
  bool Malformed = false;
};

// Every kind of allow entry keeps its rights right after the header and its
// account after what its kind adds: an object entry its flags and the object
// types they announce, a compound one its kind and the server's account
// before the client's. A conditional (callback) entry keeps its condition
// after the account. False for the kinds that grant nothing.
bool GrantOf(const ACE_HEADER* aEntry, TGrant& aGrant) {
  const BYTE* begin = reinterpret_cast<const BYTE*>(aEntry);
  const BYTE* end = begin + aEntry->AceSize;
  const BYTE* at = begin + sizeof(ACE_HEADER) + sizeof(ACCESS_MASK);
  if (at > end) {
    aGrant.Malformed = true;
    return true;
  }
  ACCESS_MASK rights;
  std::memcpy(&rights, begin + sizeof(ACE_HEADER), sizeof(rights));
  int accounts = 1;
  switch (aEntry->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
      DWORD flags = 0;
      if (end - at < static_cast<ptrdiff_t>(sizeof(flags))) {
        aGrant.Malformed = true;
        return true;
      }
      std::memcpy(&flags, at, sizeof(flags));
      at += sizeof(flags);
      if (flags & ACE_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      if (flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      break;
    }
    case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
      at += 2 * sizeof(USHORT);  // the compound kind and a reserved word
      accounts = 2;
      break;
    default:
      return false;
  }
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  MapGenericMask(&rights, &mapping);
  aGrant.Rights = rights;
  for (int i = 0; i < accounts; ++i) {
    PSID sid = at <= end ? SidWithin(at, end) : nullptr;
    if (!sid) {
      aGrant.Malformed = true;
      return true;
    }
    aGrant.Accounts[i] = sid;
    at += GetLengthSid(sid);
  }
  return true;
}

}  // namespace

std::vector<BYTE> RunAccountTrustedWithFolders() {
  static const std::vector<BYTE> trusted = [] {
    std::vector<BYTE> user = ProcessUserSid();
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    if (user.empty() || length == 0 || length > MAX_PATH) return std::vector<BYTE>{};
    const TOwnedKernelHandle folder(CreateFileW(windows, READ_CONTROL,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const std::vector<BYTE> owner = folder ? OwnerOf(folder.Get()) : std::vector<BYTE>{};
    return !owner.empty() && EqualSid(const_cast<BYTE*>(owner.data()), user.data()) ? user : std::vector<BYTE>{};
  }();
  return trusted;
}

std::wstring OtherWhoMayChange(PSID aOwner, const ACL* aList, PSID aAlsoTrusted, TFolderChange aWhat) {
  const ACCESS_MASK rights = aWhat == fcWayThrough ? kWayThroughRights : kChangeRights;
  const std::wstring everyone = AccountName(WellKnownSid(WinWorldSid).data());
  if (!aList) return everyone;
  // The owner may always rewrite the list.
  if (aOwner && !IsTrustedWithFolders(aOwner, aAlsoTrusted)) return AccountName(aOwner);
  for (DWORD i = 0; i < aList->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(const_cast<ACL*>(aList), i, reinterpret_cast<void**>(&header))) return everyone;
    // An entry only passed on to what is made inside applies to nothing on the path.
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;
    TGrant grant;
    if (!GrantOf(header, grant)) continue;
    if (grant.Malformed) return everyone;
    if (!(grant.Rights & rights)) continue;
    for (PSID account : grant.Accounts)
      if (account && !IsTrustedWithFolders(account, aAlsoTrusted)) return AccountName(account);
  }
  return {};
}

std::wstring OtherWhoMayChangeFolder(HANDLE aFolder, TFolderChange aWhat) {
  PSID owner = nullptr;
  PACL list = nullptr;
  TOwnedLocalMemory descriptor;
  if (GetSecurityInfo(aFolder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &list, nullptr, descriptor.Put()) != ERROR_SUCCESS)
    return AccountName(WellKnownSid(WinWorldSid).data());
  std::vector<BYTE> runAccount = RunAccountTrustedWithFolders();
  return OtherWhoMayChange(owner, list, runAccount.empty() ? nullptr : runAccount.data(), aWhat);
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
