#include "SettingsFolder.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include "OpenInFolder.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

namespace {

constexpr wchar_t kFolderName[] = L"HelmEquipment";
constexpr wchar_t kFileName[] = L"Settings.ini";
// The settings file holds one number; a file larger than this is nobody's
// settings file, and is neither read nor rewritten.
constexpr LONGLONG kMaxSettingsFileSize = 1 << 20;
// The system's installer service, owner of what the system installs.
constexpr wchar_t kTrustedInstallerSid[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE aType) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(aType, nullptr, sid.data(), &size)) RaiseLastOSError(GetLastError());
  sid.resize(size);
  return sid;
}

std::vector<BYTE> SidBytes(PSID aSid) {
  if (!aSid || !IsValidSid(aSid)) return {};
  const BYTE* bytes = static_cast<const BYTE*>(aSid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(aSid));
}

std::vector<BYTE> TokenUserSid() {
  TOwnedKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  return SidBytes(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

std::vector<BYTE> SystemOwnerOf(HANDLE aFolder) {
  PSID owner = nullptr;
  TOwnedLocalMemory descriptor;
  if (GetSecurityInfo(aFolder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      descriptor.Put()) != ERROR_SUCCESS)
    return {};
  return SidBytes(owner);
}

TSettingsOwnerSource GOwnerOf = SystemOwnerOf;
TSettingsFolderChecked GFolderChecked = nullptr;

// What Everyone's allow entries give it on the folder, on the files in it and
// on the subfolders in it, generic rights mapped to file rights.
struct TEveryoneRights {
  ACCESS_MASK Folder = 0, Files = 0, Subfolders = 0;
};

TEveryoneRights EveryoneRights(const ACL& aList, PSID aEveryone) {
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  TEveryoneRights rights;
  for (WORD i = 0; i < aList.AceCount; ++i) {
    ACCESS_ALLOWED_ACE* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(&aList), i, reinterpret_cast<void**>(&entry)) ||
        entry->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || !EqualSid(&entry->SidStart, aEveryone))
      continue;
    ACCESS_MASK mask = entry->Mask;
    MapGenericMask(&mask, &mapping);
    const BYTE flags = entry->Header.AceFlags;
    if (!(flags & INHERIT_ONLY_ACE)) rights.Folder |= mask;
    if (flags & OBJECT_INHERIT_ACE) rights.Files |= mask;
    if (flags & CONTAINER_INHERIT_ACE) rights.Subfolders |= mask;
  }
  return rights;
}

bool Holds(ACCESS_MASK aRights, ACCESS_MASK aWanted) { return (aRights & aWanted) == aWanted; }

bool GrantsWhatIsNeeded(const ACL& aList, PSID aEveryone) {
  const TEveryoneRights rights = EveryoneRights(aList, aEveryone);
  return Holds(rights.Folder, kEveryoneSettingsFolderAccess) &&
         !(rights.Folder & (DELETE | WRITE_DAC | WRITE_OWNER)) && Holds(rights.Files, kEveryoneSettingsAccess) &&
         Holds(rights.Subfolders, kEveryoneSettingsAccess);
}

DWORD AllowEntrySize(PSID aSid) { return sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(aSid); }

}  // namespace

std::wstring SettingsFolderPath() { return GetSpecialFolder(CSIDL_COMMON_APPDATA) + kFolderName + L"\\"; }

std::vector<BYTE> SettingsFolderAccessList(const ACL* aCurrent) {
  std::vector<BYTE> everyone = WellKnownSid(WinWorldSid);
  if (aCurrent && GrantsWhatIsNeeded(*aCurrent, everyone.data())) return {};

  // Explicit entries come before inherited ones; the new allow entries go
  // after the explicit ones kept, so that an explicit deny still counts.
  std::vector<const ACE_HEADER*> kept, inherited;
  DWORD size = sizeof(ACL) + 2 * AllowEntrySize(everyone.data());
  for (WORD i = 0; aCurrent && i < aCurrent->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(aCurrent), i, reinterpret_cast<void**>(&entry))) RaiseLastOSError(GetLastError());
    const bool inheritedEntry = entry->Header.AceFlags & INHERITED_ACE;
    if (!inheritedEntry && entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&entry->SidStart, everyone.data()))
      continue;
    (inheritedEntry ? inherited : kept).push_back(&entry->Header);
    size += entry->Header.AceSize;
  }
  std::vector<BYTE> system, administrators;
  if (!aCurrent) {
    system = WellKnownSid(WinLocalSystemSid);
    administrators = WellKnownSid(WinBuiltinAdministratorsSid);
    size += AllowEntrySize(system.data()) + AllowEntrySize(administrators.data());
  }

  const DWORD revision = aCurrent && aCurrent->AclRevision > ACL_REVISION ? aCurrent->AclRevision : ACL_REVISION;
  std::vector<BYTE> result((size + 3) & ~3u);
  auto* list = reinterpret_cast<ACL*>(result.data());
  const BYTE inheritedByAll = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  bool built = InitializeAcl(list, static_cast<DWORD>(result.size()), revision);
  for (const ACE_HEADER* entry : kept)
    built = built && AddAce(list, revision, MAXDWORD, const_cast<ACE_HEADER*>(entry), entry->AceSize);
  if (!aCurrent) {
    built = built && AddAccessAllowedAceEx(list, revision, inheritedByAll, FILE_ALL_ACCESS, system.data()) &&
            AddAccessAllowedAceEx(list, revision, inheritedByAll, FILE_ALL_ACCESS, administrators.data());
  }
  built = built && AddAccessAllowedAceEx(list, revision, 0, kEveryoneSettingsFolderAccess, everyone.data()) &&
          AddAccessAllowedAceEx(list, revision, inheritedByAll | INHERIT_ONLY_ACE, kEveryoneSettingsAccess,
                                everyone.data());
  for (const ACE_HEADER* entry : inherited)
    built = built && AddAce(list, revision, MAXDWORD, const_cast<ACE_HEADER*>(entry), entry->AceSize);
  if (!built) RaiseLastOSError(GetLastError());
  return result;
}

bool IsTrustedSettingsOwner(PSID aOwner) {
  if (!aOwner || !IsValidSid(aOwner)) return false;
  for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid})
    if (EqualSid(aOwner, WellKnownSid(type).data())) return true;
  PSID installer = nullptr;
  if (ConvertStringSidToSidW(kTrustedInstallerSid, &installer)) {
    TOwnedLocalMemory installerOwner(installer);
    if (EqualSid(aOwner, installer)) return true;
  }
  std::vector<BYTE> user = TokenUserSid();
  return !user.empty() && EqualSid(aOwner, user.data());
}

void GrantEveryoneModifyAccess(HANDLE aFolder) {
  PACL list = nullptr;
  TOwnedLocalMemory descriptor;
  DWORD error = GetSecurityInfo(aFolder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                                descriptor.Put());
  if (error != ERROR_SUCCESS) RaiseLastOSError(error);
  std::vector<BYTE> wanted = SettingsFolderAccessList(list);
  if (wanted.empty()) return;
  error = SetSecurityInfo(aFolder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          reinterpret_cast<PACL>(wanted.data()), nullptr);
  if (error != ERROR_SUCCESS) RaiseLastOSError(error);
}

TSettingsFolder::TSettingsFolder() {
  const std::wstring parentPath = ExcludeTrailingPathDelimiter(GetSpecialFolder(CSIDL_COMMON_APPDATA));
  // The common application-data folder itself is the administrators' to place.
  TOwnedKernelHandle parent(CreateFileW(parentPath.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent) return;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const ACCESS_MASK access = READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_TRAVERSE;
  DWORD error = ERROR_SUCCESS;
  bool mayChangeAccess = true;
  TOwnedKernelHandle folder = OpenInFolder(parent.Get(), kFolderName, access | WRITE_DAC, share, odOpenIf, true, error);
  if (!folder && error == ERROR_ACCESS_DENIED) {
    // Without the right to change its permissions the folder still serves.
    mayChangeAccess = false;
    folder = OpenInFolder(parent.Get(), kFolderName, access, share, odOpenIf, true, error);
  }
  if (!folder || !IsPlainEntry(parent.Get(), folder.Get(), kFolderName)) return;
  std::vector<BYTE> owner = GOwnerOf(folder.Get());
  if (owner.empty() || !IsTrustedSettingsOwner(owner.data())) return;

  if (GFolderChecked) GFolderChecked(SettingsFolderPath());
  if (mayChangeAccess) {
    try {
      GrantEveryoneModifyAccess(folder.Get());
    } catch (const Exception&) {
      // A folder whose permissions cannot be changed still serves.
    }
  }
  FFolder = std::move(folder);
}

TSettingsFile::TSettingsFile(const TSettingsFolder& aFolder) : FFolder(aFolder.Handle()) {
  FRefused = !aFolder.Usable();
  if (FRefused) return;
  Open();
  if (FFile) Read();
}

void TSettingsFile::Open() {
  DWORD error = ERROR_SUCCESS;
  // Nobody else writes while the file is read and written back.
  FFile = OpenInFolder(FFolder, kFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, odOpen, false, error);
  FWritable = static_cast<bool>(FFile) || error == ERROR_FILE_NOT_FOUND;
  if (!FFile && error != ERROR_FILE_NOT_FOUND) {
    // Held by another program, or not to be written: still read.
    FFile = OpenInFolder(FFolder, kFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         odOpen, false, error);
    FRefused = !FFile;
  }
  if (FFile && !IsPlainEntry(FFolder, FFile.Get(), kFileName)) {
    FFile.Reset();
    FRefused = true;
  }
}

void TSettingsFile::Read() {
  LARGE_INTEGER size{};
  std::string bytes;
  bool read = GetFileSizeEx(FFile.Get(), &size) && size.QuadPart <= kMaxSettingsFileSize;
  if (read) bytes.resize(static_cast<size_t>(size.QuadPart));
  for (size_t done = 0; read && done < bytes.size();) {
    DWORD count = 0;
    read = ReadFile(FFile.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &count, nullptr) &&
           count > 0;
    done += count;
  }
  // A file that cannot be read whole is not rewritten from what was read.
  if (!read) {
    FFile.Reset();
    FRefused = true;
    return;
  }
  FContent = TIniText::FromBytes(bytes);
}

void TSettingsFile::RaiseUnableToWrite() const {
  throw Exception(Format(SIniFileWriteError.c_str(), {SettingsFolderPath() + kFileName}));
}

void TSettingsFile::WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue) {
  if (FRefused) return;
  if (!FWritable) RaiseUnableToWrite();
  if (!FFile) {
    DWORD error = ERROR_SUCCESS;
    FFile = OpenInFolder(FFolder, kFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, odCreate, false, error);
    if (!FFile) RaiseUnableToWrite();
    if (!IsPlainEntry(FFolder, FFile.Get(), kFileName)) {
      FFile.Reset();
      FRefused = true;
      return;
    }
  }
  FContent.WriteInteger(aSection, aIdent, aValue);
  const std::string bytes = FContent.ToBytes();
  LARGE_INTEGER start{};
  bool written = SetFilePointerEx(FFile.Get(), start, nullptr, FILE_BEGIN);
  for (size_t done = 0; written && done < bytes.size();) {
    DWORD count = 0;
    written = WriteFile(FFile.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &count, nullptr) &&
              count > 0;
    done += count;
  }
  if (!written || !SetEndOfFile(FFile.Get())) RaiseUnableToWrite();
}

TSettingsOwnerSource SetSettingsOwnerSource(TSettingsOwnerSource aSource) {
  TSettingsOwnerSource previous = GOwnerOf;
  GOwnerOf = aSource ? aSource : SystemOwnerOf;
  return previous;
}

TSettingsFolderChecked SetSettingsFolderChecked(TSettingsFolderChecked aHook) {
  return std::exchange(GFolderChecked, aHook);
}
