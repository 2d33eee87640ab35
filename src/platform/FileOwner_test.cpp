#include "FileOwner.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <string>
#include <vector>

#include "Handles.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

const std::wstring kSystem = L"S-1-5-18";
const std::wstring kAdministrators = L"S-1-5-32-544";
const std::wstring kTrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const std::wstring kEveryone = L"S-1-1-0";
const std::wstring kUsers = L"S-1-5-32-545";
const std::wstring kAuthenticatedUsers = L"S-1-5-11";
const std::wstring kSomeUser = L"S-1-5-21-1-2-3-1001";

std::vector<BYTE> Sid(const std::wstring& aText) {
  PSID sid = nullptr;
  EXPECT_TRUE(ConvertStringSidToSidW(aText.c_str(), &sid)) << ToNarrow(aText);
  if (!sid) return {};
  TOwnedLocalMemory owned(sid);
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

std::wstring NameOf(const std::wstring& aSid) {
  if (aSid.empty()) return {};
  std::vector<BYTE> sid = Sid(aSid);
  return AccountName(sid.data());
}

// One entry of an access list, by kind.
struct TEntry {
  BYTE Type;
  BYTE Flags;
  ACCESS_MASK Mask;
  std::wstring Account;
  bool ForOneObjectType = false;  // an object entry that names the object type it applies to
  std::wstring Client = {};       // a compound entry's second account
};

// Test double of a folder's access list: the entries as Windows keeps them,
// built byte by byte. Wine keeps a file's list as its Unix permissions only
// (the system, the owner, everyone) and converts no object or conditional
// entry from its text form, so the kinds it does not keep are judged here.
class TAccessListDouble {
public:
  explicit TAccessListDouble(const std::vector<TEntry>& aEntries) {
    std::vector<BYTE> entries;
    for (const TEntry& entry : aEntries) {
      std::vector<BYTE> body(sizeof(ACCESS_MASK));
      std::memcpy(body.data(), &entry.Mask, sizeof(ACCESS_MASK));
      const bool objectKind =
          entry.Type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || entry.Type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
      if (objectKind) {
        const DWORD flags = entry.ForOneObjectType ? ACE_OBJECT_TYPE_PRESENT : 0;
        Append(body, &flags, sizeof(flags));
        if (entry.ForOneObjectType) {
          const GUID type = {0xbf967a86, 0x0de6, 0x11d0, {0xa2, 0x85, 0x00, 0xaa, 0x00, 0x30, 0x49, 0xe2}};
          Append(body, &type, sizeof(type));
        }
      }
      if (entry.Type == ACCESS_ALLOWED_COMPOUND_ACE_TYPE) {
        const USHORT kind[2] = {1, 0};  // COMPOUND_ACE_IMPERSONATION
        Append(body, kind, sizeof(kind));
      }
      const std::vector<BYTE> sid = Sid(entry.Account);
      Append(body, sid.data(), sid.size());
      if (!entry.Client.empty()) {
        const std::vector<BYTE> client = Sid(entry.Client);
        Append(body, client.data(), client.size());
      }
      if (entry.Type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE || entry.Type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE ||
          entry.Type == ACCESS_DENIED_CALLBACK_ACE_TYPE) {
        // A condition's binary form starts "artx"; what follows is never read here.
        Append(body, "artx\0\0\0\0", 8);
      }
      const ACE_HEADER header{entry.Type, entry.Flags, static_cast<WORD>(sizeof(ACE_HEADER) + body.size())};
      Append(entries, &header, sizeof(header));
      Append(entries, body.data(), body.size());
    }
    FBytes.resize((sizeof(ACL) + entries.size()) / sizeof(uint64_t) + 1);
    ACL* list = List();
    *list = ACL{ACL_REVISION_DS, 0, static_cast<WORD>(sizeof(ACL) + entries.size()),
                static_cast<WORD>(aEntries.size()), 0};
    std::memcpy(reinterpret_cast<BYTE*>(list) + sizeof(ACL), entries.data(), entries.size());
  }
  ACL* List() { return reinterpret_cast<ACL*>(FBytes.data()); }

private:
  static void Append(std::vector<BYTE>& aTo, const void* aBytes, size_t aSize) {
    const BYTE* bytes = static_cast<const BYTE*>(aBytes);
    aTo.insert(aTo.end(), bytes, bytes + aSize);
  }
  std::vector<uint64_t> FBytes;  // 8-byte aligned, as a list must be at least 4
};

const std::vector<TEntry> kTrustedFullControl = {{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, kSystem},
                                                 {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, kAdministrators},
                                                 {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, kTrustedInstaller}};

std::vector<TEntry> TrustedAnd(std::vector<TEntry> aMore) {
  std::vector<TEntry> entries = kTrustedFullControl;
  entries.insert(entries.end(), aMore.begin(), aMore.end());
  return entries;
}

constexpr BYTE kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
constexpr BYTE kInheritOnly = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE;
constexpr ACCESS_MASK kReadAndExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

// The security descriptor of the text aSddl; its list, and whether it was converted.
struct TAskedDescriptor {
  TOwnedLocalMemory Descriptor;
  PACL List = nullptr;
};
bool ConvertSddl(const std::wstring& aSddl, TAskedDescriptor& aAsked) {
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          aSddl.c_str(), SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(aAsked.Descriptor.Put()), nullptr))
    return false;
  BOOL present = FALSE, defaulted = FALSE;
  return GetSecurityDescriptorDacl(aAsked.Descriptor.Get(), &present, &aAsked.List, &defaulted) && present;
}

std::string Described(const std::vector<TAccessEntry>& aEntries) {
  std::string text;
  for (const TAccessEntry& entry : aEntries) {
    char line[64];
    snprintf(line, sizeof(line), " (type %u, flags 0x%x, mask 0x%lx, ", entry.Type, entry.Flags,
             static_cast<unsigned long>(entry.Mask));
    text += line + ToNarrow(entry.Account) + ")";
  }
  return text;
}

}  // namespace

// Every kind of allow entry that applies to the folder itself counts, with
// the rights that let someone swap what a name in it leads to; inherit-only
// entries, deny entries and grants to read give nobody anything. The run's
// own account is trusted only when the caller says so.
TEST(FileOwner, WhoMayChangeAFolderIsJudgedByEveryAllowEntryThatAppliesToIt) {
  const std::wstring processUser = ProcessUserSidText();
  struct TCase {
    const char* Case;
    std::wstring Owner;
    std::vector<TEntry> Entries;
    std::wstring AlsoTrusted;
    std::wstring Who;  // the account named, by its "S-1-..." form; empty: nobody
  };
  const TCase cases[] = {
      {"the system, the Administrators group and TrustedInstaller", kAdministrators, kTrustedFullControl, L"", L""},
      {"an inherit-only grant to Everyone gives nobody", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, kInheritOnly, FILE_ALL_ACCESS, kEveryone}}), L"", L""},
      {"the same grant as an effective entry gives Everyone", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, kInherited, FILE_ALL_ACCESS, kEveryone}}), L"", kEveryone},
      {"reading and listing open nothing", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, kInherited, kReadAndExecute, kUsers}}), L"", L""},
      {"a deny entry opens nothing", kAdministrators,
       TrustedAnd({{ACCESS_DENIED_ACE_TYPE, 0, FILE_ALL_ACCESS, kEveryone}}), L"", L""},
      {"adding files alone opens it", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ADD_FILE, kAuthenticatedUsers}}), L"", kAuthenticatedUsers},
      {"deleting the folder alone opens it", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, DELETE, kUsers}}), L"", kUsers},
      {"generic write opens it", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_WRITE, kUsers}}), L"", kUsers},
      {"an object allow entry granting write to Users", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_OBJECT_ACE_TYPE, 0, FILE_GENERIC_WRITE, kUsers}}), L"", kUsers},
      {"an object allow entry for one object type", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_OBJECT_ACE_TYPE, 0, FILE_GENERIC_WRITE, kUsers, true}}), L"", kUsers},
      {"an inherit-only object entry gives nobody", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_OBJECT_ACE_TYPE, kInheritOnly, FILE_GENERIC_WRITE, kUsers, true}}), L"", L""},
      {"a conditional allow entry granting write to Users", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_CALLBACK_ACE_TYPE, kInherited, FILE_GENERIC_WRITE, kUsers}}), L"", kUsers},
      {"a conditional object allow entry granting write to Users", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE, 0, FILE_GENERIC_WRITE, kUsers, true}}), L"", kUsers},
      {"a conditional deny entry opens nothing", kAdministrators,
       TrustedAnd({{ACCESS_DENIED_CALLBACK_ACE_TYPE, 0, FILE_ALL_ACCESS, kEveryone}}), L"", L""},
      {"a compound entry: the system's server acting for Users", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_COMPOUND_ACE_TYPE, 0, FILE_GENERIC_WRITE, kSystem, false, kUsers}}), L"", kUsers},
      {"an owner outside the trusted accounts", kUsers, kTrustedFullControl, L"", kUsers},
      {"the run's own account is not trusted unless said", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, kInherited, FILE_ALL_ACCESS, processUser}}), L"", processUser},
      {"nor as the owner", processUser, kTrustedFullControl, L"", processUser},
      {"an account trusted beside them", kSomeUser,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, kInherited, FILE_ALL_ACCESS, kSomeUser}}), kSomeUser, L""},
      {"trusting one account trusts no other", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, kSomeUser},
                   {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ADD_FILE, kUsers}}),
       kSomeUser, kUsers},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    TAccessListDouble list(c.Entries);
    std::vector<BYTE> owner = Sid(c.Owner);
    std::vector<BYTE> alsoTrusted = c.AlsoTrusted.empty() ? std::vector<BYTE>{} : Sid(c.AlsoTrusted);
    EXPECT_EQ(OtherWhoMayChange(owner.data(), list.List(), alsoTrusted.empty() ? nullptr : alsoTrusted.data()),
              NameOf(c.Who));
  }
  // No list at all: open to everyone.
  std::vector<BYTE> owner = Sid(kAdministrators);
  EXPECT_EQ(OtherWhoMayChange(owner.data(), nullptr, nullptr), NameOf(kEveryone));
}

// The same rule on real folders, with their access lists set through the
// system. Wine keeps what Unix permissions can hold: Everyone's entry
// becomes the "others" bits, an inherit-only entry and a deny entry leave
// nothing of themselves, and the owner is always the account it runs as
// (which owns the Windows folder there, so it is trusted).
// A folder above the entries is judged by what lets someone put another folder
// where the next one down is: adding entries takes no one's place, as on a
// volume's root where every user may make a folder of their own.
TEST(FileOwner, AFolderOnTheWayIsJudgedByWhoMayReplaceWhatItHolds) {
  struct TCase {
    const char* Case;
    std::wstring Owner;
    std::vector<TEntry> Entries;
    std::wstring Who;  // by its "S-1-..." form; empty: nobody
  };
  const TCase cases[] = {
      {"adding files and folders replaces nothing", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY, kAuthenticatedUsers}}), L""},
      {"generic write adds only", kAdministrators, TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_WRITE, kUsers}}),
       L""},
      {"deleting what it holds", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_DELETE_CHILD, kUsers}}), kUsers},
      {"deleting or renaming it", kAdministrators, TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, DELETE, kUsers}}),
       kUsers},
      {"changing its list", kAdministrators, TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, 0, WRITE_DAC, kUsers}}), kUsers},
      {"full control to Everyone, as Wine shows an open folder", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, kInherited, FILE_ALL_ACCESS, kEveryone}}), kEveryone},
      {"an inherit-only grant gives nobody", kAdministrators,
       TrustedAnd({{ACCESS_ALLOWED_ACE_TYPE, kInheritOnly, FILE_ALL_ACCESS, kUsers}}), L""},
      {"an owner outside the trusted accounts", kUsers, kTrustedFullControl, kUsers},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    TAccessListDouble list(c.Entries);
    std::vector<BYTE> owner = Sid(c.Owner);
    EXPECT_EQ(OtherWhoMayChange(owner.data(), list.List(), nullptr, fcWayThrough), NameOf(c.Who));
  }
}

TEST(FileOwner, AccessListsSetOnRealFoldersAreJudgedAsTheSystemKeepsThem) {
  TTempFolder temp;
  const std::wstring trusted = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  struct TCase {
    const char* Case;
    const wchar_t* Entry;
    std::wstring Who;
  };
  const TCase cases[] = {
      {"an inherit-only grant to Everyone gives nobody", L"(A;OICIIO;FA;;;WD)", L""},
      {"the same grant as an effective entry gives Everyone", L"(A;OICI;FA;;;WD)", kEveryone},
      {"adding files alone opens it", L"(A;;0x2;;;WD)", kEveryone},
      {"reading and listing open nothing", L"(A;OICI;FRFX;;;WD)", L""},
      {"a deny entry opens nothing", L"(D;OICI;FA;;;WD)", L""},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    const std::wstring folder = temp / (L"f" + std::to_wstring(++n));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    TAskedDescriptor asked;
    ASSERT_TRUE(ConvertSddl(trusted + c.Entry, asked));
    {
      TOwnedKernelHandle handle(CreateFileW(folder.c_str(), READ_CONTROL | WRITE_DAC,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      ASSERT_TRUE(handle);
      ASSERT_EQ(SetSecurityInfo(handle.Get(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                asked.List, nullptr),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    bool isProtected = false;
    const std::vector<TAccessEntry> stored = AccessEntriesOf(folder, isProtected);
    {
      TOwnedKernelHandle handle(CreateFileW(folder.c_str(), READ_CONTROL,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      ASSERT_TRUE(handle);
      EXPECT_EQ(OtherWhoMayChangeFolder(handle.Get()), NameOf(c.Who)) << "stored:" << Described(stored);
    }
    // Put back what the folder's removal needs (Wine: the owner's bits).
    TAskedDescriptor open;
    ASSERT_TRUE(ConvertSddl(trusted + L"(A;OICI;FA;;;" + ProcessUserSidText() + L")", open));
    SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, open.List, nullptr);
  }
}

// The run's own account is trusted with folders only where it owns the
// Windows folder (under Wine, which makes every file that account's own);
// elsewhere, as under user account control, its programs that do not run
// elevated are someone else.
TEST(FileOwner, TheRunsOwnAccountIsTrustedOnlyWhereItOwnsTheWindowsFolder) {
  wchar_t windows[MAX_PATH + 1] = {};
  ASSERT_NE(GetSystemWindowsDirectoryW(windows, MAX_PATH + 1), 0u);
  PSID owner = nullptr;
  TOwnedLocalMemory descriptor;
  ASSERT_EQ(GetNamedSecurityInfoW(windows, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                  nullptr, descriptor.Put()),
            static_cast<DWORD>(ERROR_SUCCESS));
  wchar_t* ownerText = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(owner, &ownerText));
  TOwnedLocalMemory ownedText(ownerText);
  const bool userOwnsWindows = ownerText == ProcessUserSidText();
  if (RunningUnderWine()) {
    EXPECT_TRUE(userOwnsWindows) << "Wine shows every file as owned by the account it runs as";
  }
  const std::vector<BYTE> trusted = RunAccountTrustedWithFolders();
  EXPECT_EQ(trusted, userOwnsWindows ? Sid(ProcessUserSidText()) : std::vector<BYTE>{});

  // A folder of the run's account alone: trusted exactly then.
  TTempFolder temp;
  TAskedDescriptor own;
  ASSERT_TRUE(ConvertSddl(L"O:" + ProcessUserSidText() + L"D:P(A;OICI;FA;;;" + ProcessUserSidText() + L")", own));
  SetNamedSecurityInfoW(const_cast<wchar_t*>(temp.Path().c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, own.List, nullptr);
  TOwnedKernelHandle folder(CreateFileW(temp.Path().c_str(), READ_CONTROL,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(folder);
  EXPECT_EQ(OtherWhoMayChangeFolder(folder.Get()), userOwnsWindows ? L"" : NameOf(ProcessUserSidText()));
}
