/*
 * Opens or creates the shared settings folder, checks it, and reads and rewrites one small ini
 * file inside it. A TSettingsFolder is built first and must outlive the TSettingsFile made from
 * it, which borrows its handle and copies its wait mode, refusal and error. The folder is checked
 * for its kind, then its owner, and then has its access list put right, through the handle already
 * opened. Two kinds of failure run through both classes: a refusal is a text and turns a write
 * into a quiet no-op, while a system error is a code and makes a write raise.
 */
#include "SettingsFolder.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include "FileOwner.h"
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

// Never null, since SetSettingsOwnerSource puts OwnerOf in place of null, so it is called without
// a test; GFolderChecked may be null and is tested first.
TSettingsOwnerSource GOwnerOf = OwnerOf;
TSettingsFolderChecked GFolderChecked = nullptr;
// What Everyone's allow entries give it on the folder, on the files in it and
// on the subfolders in it, generic rights mapped to file rights.
struct TEveryoneRights {
  ACCESS_MASK Folder = 0, Files = 0, Subfolders = 0;
};

// Collects the union of the plain allow entries that name aEveryone. Deny entries are passed over,
// not subtracted, so the result says what is granted, not what access finally comes out. An entry
// for GENERIC_ALL flagged object-inherit, container-inherit and inherit-only adds FILE_ALL_ACCESS
// to Files and Subfolders and nothing to Folder.
TEveryoneRights EveryoneRights(const ACL& aList, PSID aEveryone) {
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  TEveryoneRights rights;
  for (WORD i = 0; i < aList.AceCount; ++i) {
    ACCESS_ALLOWED_ACE* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(&aList), i, reinterpret_cast<void**>(&entry)) ||
        entry->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || !EqualSid(&entry->SidStart, aEveryone))
      continue;
    ACCESS_MASK mask = entry->Mask;
    // Generic bits differ from the file-specific ones, so without the mapping an entry granting
    // GENERIC_READ would fail the comparison with FILE_GENERIC_READ.
    MapGenericMask(&mask, &mapping);
    const BYTE flags = entry->Header.AceFlags;
    if (!(flags & INHERIT_ONLY_ACE)) rights.Folder |= mask;
    if (flags & OBJECT_INHERIT_ACE) rights.Files |= mask;
    if (flags & CONTAINER_INHERIT_ACE) rights.Subfolders |= mask;
  }
  return rights;
}

bool Holds(ACCESS_MASK aRights, ACCESS_MASK aWanted) { return (aRights & aWanted) == aWanted; }

// Tests for too little and, on the folder itself, for too much: Everyone with FILE_ALL_ACCESS
// there holds DELETE, so the answer is false and the list gets rebuilt.
bool GrantsWhatIsNeeded(const ACL& aList, PSID aEveryone) {
  const TEveryoneRights rights = EveryoneRights(aList, aEveryone);
  return Holds(rights.Folder, kEveryoneSettingsFolderAccess) &&
         !(rights.Folder & (DELETE | WRITE_DAC | WRITE_OWNER)) && Holds(rights.Files, kEveryoneSettingsAccess) &&
         Holds(rights.Subfolders, kEveryoneSettingsAccess);
}

// SidStart is the first DWORD of the SID and already counted in the struct, hence the subtraction.
// For Everyone's 12-byte SID this gives 12 - 4 + 12 = 20 bytes.
DWORD AllowEntrySize(PSID aSid) { return sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(aSid); }

}  // namespace

std::wstring SettingsFolderPath() { return GetSpecialFolder(CSIDL_COMMON_APPDATA) + kFolderName + L"\\"; }

// Works in two passes: the first sorts the present entries into kept and inherited while adding up
// their sizes, the second fills a buffer of that size. The sorted pointers point into aCurrent,
// which must stay allocated until the return.
std::vector<BYTE> SettingsFolderAccessList(const ACL* aCurrent) {
  std::vector<BYTE> everyone = WellKnownSid(WinWorldSid);
  if (aCurrent && GrantsWhatIsNeeded(*aCurrent, everyone.data())) return {};

  // Explicit entries come before inherited ones; the new allow entries go
  // after the explicit ones kept, so that an explicit deny still counts.
  std::vector<const ACE_HEADER*> kept, inherited;
  // Room for the header and Everyone's two entries: 8 + 2 * 20 = 48 bytes before anything kept is
  // added.
  DWORD size = sizeof(ACL) + 2 * AllowEntrySize(everyone.data());
  for (WORD i = 0; aCurrent && i < aCurrent->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* entry = nullptr;
    // An entry that cannot be read raises instead of being skipped, as leaving it out could
    // silently lose a deny.
    if (!GetAce(const_cast<ACL*>(aCurrent), i, reinterpret_cast<void**>(&entry))) RaiseLastOSError(GetLastError());
    const bool inheritedEntry = entry->Header.AceFlags & INHERITED_ACE;
    // Drops just Everyone's explicit plain allow entries, which the two new ones replace. Its deny
    // entries and its inherited entries are carried over.
    if (!inheritedEntry && entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&entry->SidStart, everyone.data()))
      continue;
    (inheritedEntry ? inherited : kept).push_back(&entry->Header);
    size += entry->Header.AceSize;
  }
  std::vector<BYTE> system, administrators;
  // With no list everybody has full access, but once a list exists it grants only what it names.
  // Without these two entries the system and the administrators would be left with Everyone's
  // rights.
  if (!aCurrent) {
    system = WellKnownSid(WinLocalSystemSid);
    administrators = WellKnownSid(WinBuiltinAdministratorsSid);
    size += AllowEntrySize(system.data()) + AllowEntrySize(administrators.data());
  }

  // A list with object entries has a higher revision than ACL_REVISION, and AddAce rejects entries
  // of a higher revision than the list's, so the higher one is kept.
  const DWORD revision = aCurrent && aCurrent->AclRevision > ACL_REVISION ? aCurrent->AclRevision : ACL_REVISION;
  // An ACL's size must be a multiple of four; the rounding turns 50 into 52 and leaves 48 as it
  // is.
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
  // Two entries are needed because the rights differ: the first applies to the folder alone and
  // lacks DELETE, the second is inherit-only and carries DELETE to the contents without giving it
  // on the folder.
  built = built && AddAccessAllowedAceEx(list, revision, 0, kEveryoneSettingsFolderAccess, everyone.data()) &&
          AddAccessAllowedAceEx(list, revision, inheritedByAll | INHERIT_ONLY_ACE, kEveryoneSettingsAccess,
                                everyone.data());
  for (const ACE_HEADER* entry : inherited)
    built = built && AddAce(list, revision, MAXDWORD, const_cast<ACE_HEADER*>(entry), entry->AceSize);
  // After the first failure the && chain makes no further call, so the last error is still the one
  // of the call that failed.
  if (!built) RaiseLastOSError(GetLastError());
  return result;
}

// Any doubt counts as no: a null or malformed SID, or a failed conversion of the installer's SID,
// gives false.
bool IsTrustedSettingsOwner(PSID aOwner) {
  if (!aOwner || !IsValidSid(aOwner)) return false;
  if (IsSystemAdministratorsOrUser(aOwner)) return true;
  PSID installer = nullptr;
  if (!ConvertStringSidToSidW(kTrustedInstallerSid, &installer)) return false;
  // The converted SID is allocated by the system and has to be released, on either result of the
  // comparison.
  TOwnedLocalMemory installerOwner(installer);
  return EqualSid(aOwner, installer);
}

void GrantEveryoneModifyAccess(HANDLE aFolder) {
  PACL list = nullptr;
  // The list returned below points into this descriptor, so the descriptor must live until the new
  // list has been built.
  TOwnedLocalMemory descriptor;
  DWORD error = GetSecurityInfo(aFolder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                                descriptor.Put());
  if (error != ERROR_SUCCESS) RaiseLastOSError(error);
  std::vector<BYTE> wanted = SettingsFolderAccessList(list);
  // An empty result means the present list will do, so nothing is written.
  if (wanted.empty()) return;
  error = SetSecurityInfo(aFolder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          reinterpret_cast<PACL>(wanted.data()), nullptr);
  if (error != ERROR_SUCCESS) RaiseLastOSError(error);
}

// Ends in one of three ways: FError set, FRefusal set, or FFolder holding the handle. FFolder is
// filled last, so after an early return Usable() is false and the local handle is closed.
TSettingsFolder::TSettingsFolder(bool aMayCreate, TOplockWait aWait) : FWait(aWait) {
  const std::wstring parentPath = ExcludeTrailingPathDelimiter(GetSpecialFolder(CSIDL_COMMON_APPDATA));
  // The common application-data folder itself is the administrators' to place.
  TOwnedKernelHandle parent(CreateFileW(parentPath.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent) {
    FError = GetLastError();
    return;
  }
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // READ_CONTROL is needed to read the owner and the access list through this handle.
  const ACCESS_MASK access = READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_TRAVERSE;
  DWORD error = ERROR_SUCCESS;
  // A run that may not create anything changes nothing of the folder either.
  bool mayChangeAccess = aMayCreate;
  const TOpenDisposition disposition = aMayCreate ? odOpenIf : odOpen;
  TOwnedKernelHandle folder;
  if (mayChangeAccess)
    folder = OpenAsWaitSays(FWait, parent.Get(), kFolderName, access | WRITE_DAC, share, disposition, true, error);
  // A second try without WRITE_DAC is made after ERROR_ACCESS_DENIED, or as the first try when
  // nothing may be changed. Another error, such as a sharing violation, would not be cured by
  // asking for less and goes to FError.
  if (!folder && (!mayChangeAccess || error == ERROR_ACCESS_DENIED)) {
    // Without the right to change its permissions the folder still serves.
    mayChangeAccess = false;
    folder = OpenAsWaitSays(FWait, parent.Get(), kFolderName, access, share, disposition, true, error);
  }
  if (!folder) {
    FError = error;
    return;
  }
  if (!IsPlainEntry(parent.Get(), folder.Get(), kFolderName)) {
    FRefusal = SettingsFolderPath() + L" is a link or not a plain folder";
    return;
  }
  std::vector<BYTE> owner = GOwnerOf(folder.Get());
  // An owner that cannot be determined is treated like a foreign one.
  if (owner.empty() || !IsTrustedSettingsOwner(owner.data())) {
    FRefusal = SettingsFolderPath() + L" belongs to " + (owner.empty() ? L"an owner the system does not name"
                                                                       : AccountName(owner.data())) +
               L", not to the system, the administrators or this user";
    return;
  }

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

// Copying the folder's refusal makes the file refused as well. A missing folder leaves FReadError
// clear, but FError keeps the code, so a later WriteInteger raises with it.
TSettingsFile::TSettingsFile(const TSettingsFolder& aFolder)
    : FFolder(aFolder.Handle()), FWait(aFolder.Wait()), FRefusal(aFolder.Refusal()), FError(aFolder.Error()) {
  // A folder that is missing holds no setting; one that cannot be opened
  // (a file in its place, say) may hold one that cannot be read.
  if (FError != ERROR_SUCCESS && FError != ERROR_FILE_NOT_FOUND && FError != ERROR_PATH_NOT_FOUND) FReadError = FError;
  if (!aFolder.Usable()) return;
  Open();
  if (FFile) Read();
}

// Closing the handle and clearing FWritable go together with the reason: Refused() is true from
// here on and WriteInteger returns without writing.
void TSettingsFile::Refuse(const std::wstring& aReason) {
  FFile.Reset();
  FWritable = false;
  FRefusal = SettingsFolderPath() + kFileName + L" " + aReason;
}

void TSettingsFile::Open() {
  DWORD error = ERROR_SUCCESS;
  // Nobody else writes while the file is read and written back.
  FFile =
      OpenAsWaitSays(FWait, FFolder, kFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, odOpen, false, error);
  // Writable without a handle means the file is missing; WriteInteger creates it then.
  FWritable = static_cast<bool>(FFile) || error == ERROR_FILE_NOT_FOUND;
  if (!FFile && error != ERROR_FILE_NOT_FOUND) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    DWORD probeError = ERROR_SUCCESS;
    // Asks for attributes alone and shares everything, so it can tell a folder from a file that
    // another program holds.
    if (OpenAsWaitSays(FWait, FFolder, kFileName, FILE_READ_ATTRIBUTES, share, odOpen, true, probeError)) {
      Refuse(L"is a folder");
      return;
    }
    // Held by another program, or not to be written: still read, and a
    // write says why it cannot be done.
    FError = error;
    // Sharing write and delete lets this open succeed beside a program that has the file open for
    // writing. FError keeps the first failure for a later write to report, and FWritable stays
    // false.
    FFile = OpenAsWaitSays(FWait, FFolder, kFileName, GENERIC_READ, share, odOpen, false, error);
    if (!FFile) FReadError = error;
  }
  if (FFile && !IsPlainEntry(FFolder, FFile.Get(), kFileName)) Refuse(L"is a link or one of several names of a file");
}

void TSettingsFile::Read() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(FFile.Get(), &size)) {
    FError = FReadError = GetLastError();
    FFile.Reset();
    FWritable = false;
    return;
  }
  // Exactly 1048576 bytes still pass, one more is refused. The test comes before the buffer is
  // allocated and keeps the DWORD casts below lossless.
  if (size.QuadPart > kMaxSettingsFileSize) {
    Refuse(L"is larger than 1 MB");
    return;
  }
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  // ReadFile may deliver less than asked, so reading goes on until the buffer is full; an empty
  // file skips the loop.
  for (size_t done = 0; done < bytes.size();) {
    DWORD count = 0;
    if (!ReadFile(FFile.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &count, nullptr) ||
        count == 0) {
      // A file that cannot be read whole is not rewritten from what was read.
      const DWORD error = GetLastError();
      FError = FReadError = error != ERROR_SUCCESS ? error : ERROR_HANDLE_EOF;  // the file got shorter meanwhile
      FFile.Reset();
      FWritable = false;
      return;
    }
    done += count;
  }
  FContent = TIniText::FromBytes(bytes);
}

void TSettingsFile::RaiseUnableToWrite(DWORD aError) const {
  throw EOSError(Format(SIniFileWriteError.c_str(), {SettingsFolderPath() + kFileName}), aError);
}

// Returns normally when the file is refused, so a caller who must know whether the value was
// stored has to look at Refused(). The whole content is written back, not just the one value, and
// the handle stays open for further writes.
void TSettingsFile::WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue) {
  if (Refused()) return;
  // Reports the failure recorded at opening or reading, for example a sharing violation; access
  // denied stands in when none was recorded.
  if (!FWritable) RaiseUnableToWrite(FError != ERROR_SUCCESS ? FError : ERROR_ACCESS_DENIED);
  if (!FFile) {
    DWORD error = ERROR_SUCCESS;
    FFile = OpenAsWaitSays(FWait, FFolder, kFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, odCreate,
                           false, error);
    if (!FFile) RaiseUnableToWrite(error);
    if (!IsPlainEntry(FFolder, FFile.Get(), kFileName)) {
      Refuse(L"is a link or one of several names of a file");
      return;
    }
  }
  FContent.WriteInteger(aSection, aIdent, aValue);
  const std::string bytes = FContent.ToBytes();
  LARGE_INTEGER start{};
  // Reading or an earlier write left the file pointer at the end, so without this the text would
  // be appended.
  bool written = SetFilePointerEx(FFile.Get(), start, nullptr, FILE_BEGIN);
  for (size_t done = 0; written && done < bytes.size();) {
    DWORD count = 0;
    // A write that succeeds with zero bytes counts as a failure, otherwise the loop would never
    // end.
    written = WriteFile(FFile.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &count, nullptr) &&
              count > 0;
    done += count;
  }
  // Cuts off what remains of a longer old text: with 40 bytes before and 38 now, the last 2 would
  // otherwise stay behind.
  if (!written || !SetEndOfFile(FFile.Get())) RaiseUnableToWrite(GetLastError());
}

// Returns the source that was in force, so a test can hand it back to restore it.
TSettingsOwnerSource SetSettingsOwnerSource(TSettingsOwnerSource aSource) {
  TSettingsOwnerSource previous = GOwnerOf;
  GOwnerOf = aSource ? aSource : OwnerOf;
  return previous;
}

TSettingsFolderChecked SetSettingsFolderChecked(TSettingsFolderChecked aHook) {
  return std::exchange(GFolderChecked, aHook);
}
