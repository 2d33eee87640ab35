#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <climits>
#include <functional>
#include <optional>

#include "DefaultLanguage.h"
#include "IniFiles.h"
#include "LangTestSupport.h"
#include "LangTranslator.h"

namespace {

const HKL kUsLayout = reinterpret_cast<HKL>(0x04090409);
const HKL kRussianLayout = reinterpret_cast<HKL>(0x04190419);

// Wine loads no second keyboard layout (LoadKeyboardLayout hands back the
// one it has), so a machine with a Russian layout is this double.
std::vector<HKL> UsAndRussianLayouts() { return {kUsLayout, kRussianLayout}; }

std::optional<std::wstring> StoredSetting() {
  if (!FileExists(SettingsFile())) return std::nullopt;
  return TIniFile(SettingsFile()).ReadString(L"ML", L"!DefaultLanguage", L"(none)");
}

std::vector<BYTE> AccessListBytes(const std::wstring& aPath) {
  PACL list = nullptr;
  TOwnedLocalMemory descriptor;
  EXPECT_EQ(GetNamedSecurityInfoW(ExcludeTrailingPathDelimiter(aPath).c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr, descriptor.Put()),
            static_cast<DWORD>(ERROR_SUCCESS));
  if (!list) return {};
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  return std::vector<BYTE>(bytes, bytes + list->AclSize);
}

struct TEveryoneEntry {
  BYTE Type;
  BYTE Flags;
  DWORD Mask;
};

std::vector<TEveryoneEntry> EveryoneEntries(const std::wstring& aPath) {
  std::vector<BYTE> bytes = AccessListBytes(aPath);
  std::vector<TEveryoneEntry> entries;
  if (bytes.empty()) return entries;
  auto* list = reinterpret_cast<PACL>(bytes.data());
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  TOwnedSid everyone;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, everyone.Put());
  for (WORD i = 0; i < list->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* entry = nullptr;
    GetAce(list, i, reinterpret_cast<void**>(&entry));
    if (EqualSid(&entry->SidStart, everyone.Get()))
      entries.push_back({entry->Header.AceType, entry->Header.AceFlags, entry->Mask});
  }
  return entries;
}

// What everyone is to get, written out: read, write, execute and delete
// (FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE).
constexpr DWORD kModifyAccess = 0x001301BF;

bool GrantsModifyAndInherits(const TEveryoneEntry& aEntry) {
  return aEntry.Type == ACCESS_ALLOWED_ACE_TYPE && (aEntry.Mask & kModifyAccess) == kModifyAccess &&
         (aEntry.Flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) == (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
}

class DefaultLanguage : public testing::Test {
protected:
  TSettingsGuard FSettings;
};

}  // namespace

TEST_F(DefaultLanguage, WineLoadsNoRussianLayoutSoTheRealListIsTheEnglishMachine) {
  HKL system[64];
  const int count = GetKeyboardLayoutList(64, system);
  ASSERT_GT(count, 0);
  SetKeyboardLayoutsSource(nullptr);  // the system's source, which the next call hands back
  const TKeyboardLayoutsSource real = SetKeyboardLayoutsSource(nullptr);
  EXPECT_EQ(real(), std::vector<HKL>(system, system + count)) << "the real source is the system's own list";
  EXPECT_FALSE(HasRussianKeyboard());
  EXPECT_EQ(NormalizeLanguage(1058), 1033);
}

TEST_F(DefaultLanguage, RussianLayoutsAreKnownByTheLanguageInTheirLowWord) {
  struct TCase {
    std::vector<UINT_PTR> Layouts;
    bool Russian;
  };
  const TCase cases[] = {
      {{0x04190419}, true},
      {{0xF0A80419}, true},  // any high word: a variant layout of the language
      {{0x04090409, 0x04070407, 0x04190419}, true},
      {{0x04090409}, false},
      {{0x04220422}, false},  // Ukrainian
      {{0x08190819}, false},  // Russian of Moldova: another language identifier
      {{}, false},
  };
  for (const TCase& c : cases) {
    std::vector<HKL> layouts;
    for (UINT_PTR layout : c.Layouts) layouts.push_back(reinterpret_cast<HKL>(layout));
    EXPECT_EQ(HasRussianKeyboard(layouts), c.Russian) << (c.Layouts.empty() ? 0 : c.Layouts.back());
  }
}

TEST_F(DefaultLanguage, AMissingOrForeignSettingIsReplacedByTheMachinesDefault) {
  struct TCase {
    const char* Stored;  // null: no settings file
    bool RussianLayout;
    LANGID Expected;
    const wchar_t* StoredAfter;
  };
  const TCase cases[] = {
      {nullptr, false, 1033, L"1033"}, {nullptr, true, 1049, L"1049"},   {"1058", true, 1049, L"1049"},
      {"1058", false, 1033, L"1033"},  {"0x409", false, 1033, L"0x409"},  // needs no change, so it is not rewritten
      {"$419", false, 1049, L"$419"},  {"1049", false, 1049, L"1049"},   {"Russian", true, 1049, L"1049"},
      {"66585", false, 1033, L"1033"},  // 0x10419: no language identifier at all
  };
  for (const TCase& c : cases) {
    DeleteFileW(SettingsFile().c_str());
    if (c.Stored)
      WriteTextFile(SettingsFile(), std::string("[Other]\r\nx=1\r\n[ML]\r\n!DefaultLanguage=") + c.Stored + "\r\n");
    SetKeyboardLayoutsSource(c.RussianLayout ? UsAndRussianLayouts : nullptr);
    EXPECT_EQ(GetDefaultLanguage(), c.Expected) << (c.Stored ? c.Stored : "no file");
    EXPECT_EQ(StoredSetting(), c.StoredAfter) << (c.Stored ? c.Stored : "no file");
    if (c.Stored) {
      EXPECT_EQ(TIniFile(SettingsFile()).ReadString(L"Other", L"x", L""), L"1");
    }
  }
}

TEST_F(DefaultLanguage, StoringNormalizesTheLanguageAndWritesItInDecimal) {
  struct TCase {
    LANGID Stored;
    bool RussianLayout;
    const wchar_t* StoredAfter;
  };
  for (const TCase& c : {TCase{1031, false, L"1033"}, TCase{1031, true, L"1049"}, TCase{0x0409, true, L"1033"},
                         TCase{0x0419, false, L"1049"}}) {
    SetKeyboardLayoutsSource(c.RussianLayout ? UsAndRussianLayouts : nullptr);
    StoreDefaultLanguage(c.Stored);
    EXPECT_EQ(StoredSetting(), c.StoredAfter) << c.Stored;
  }
}

TEST_F(DefaultLanguage, GenerationModeStartsInRussianAndStoresNothing) {
  GenAllMode = true;
  EXPECT_EQ(GetDefaultLanguage(), 1049);
  EXPECT_EQ(StoredSetting(), L"1033");  // the read still settles the file
  StoreDefaultLanguage(1049);
  EXPECT_EQ(StoredSetting(), L"1033");
  EXPECT_EQ(GetDefaultLanguage(), 1049);
}

namespace {

// The machine's settings folder steps aside for the life of the object, and
// comes back when its place is free again.
struct TFolderSwap {
  const std::wstring Folder = ExcludeTrailingPathDelimiter(SettingsFolder());
  const std::wstring Kept = Folder + L".kept";
  ~TFolderSwap() {
    if (DirectoryExists(Kept) && !FolderLists(ExtractFilePath(Folder), ExtractFileName(Folder)))
      MoveFileW(Kept.c_str(), Folder.c_str());
  }
};

// The message of what aStep raises; empty when it raises nothing.
template <typename TStep>
std::wstring RaisedMessage(TStep aStep) {
  try {
    aStep();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

std::wstring UnableToWrite(DWORD aError) {
  return L"Unable to write to " + SettingsFile() + L"\r\n" + EOSError(aError).Message();
}

std::wstring UnableToRead(DWORD aError) { return SettingsFile() + L"\r\n" + EOSError(aError).Message(); }

// Test double of a settings folder or file that raises as it is checked or
// opened, which the system's answers here never do: the folder's owner
// source, or the file's open, raises an OS error, for the life of the object.
class TRaisingSettingsDouble {
public:
  TRaisingSettingsDouble(bool aFolderRaises, bool aFileRaises) {
    if (aFolderRaises) SetSettingsOwnerSource([](HANDLE) -> std::vector<BYTE> {
        RaiseLastOSError(ERROR_INVALID_SECURITY_DESCR);
      });
    if (aFileRaises)
      SetOplockOpener([](HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess, DWORD aShare,
                         TOpenDisposition aDisposition, bool aDirectory, DWORD& aError, PSECURITY_DESCRIPTOR aSecurity) {
        if (aName == L"Settings.ini") RaiseLastOSError(ERROR_INVALID_HANDLE);
        return OpenInFolderWithoutWaiting(aFolder, aName, aAccess, aShare, aDisposition, aDirectory, aError,
                                          aSecurity);
      });
  }
  ~TRaisingSettingsDouble() {
    SetSettingsOwnerSource(nullptr);
    SetOplockOpener(nullptr);
  }
  TRaisingSettingsDouble(const TRaisingSettingsDouble&) = delete;
  TRaisingSettingsDouble& operator=(const TRaisingSettingsDouble&) = delete;
};

// What aCall answers, or "raised: " and the message of what it raises.
std::wstring AnswerOf(const std::function<std::wstring()>& aCall) {
  try {
    return aCall();
  } catch (const Exception& e) {
    return L"raised: " + e.Message();
  }
}

}  // namespace

// The installer's calls (and every form, which reads the language as it is
// made) wait, bounded, for another program that holds a brief opportunistic
// lock on the settings file to let go; a run's start never waits for one.
TEST_F(DefaultLanguage, TheInstallersCallsWaitForABriefOplockAndARunsStartNever) {
  TOplockHolderDouble holder;
  const auto language = [](LANGID aLanguage) { return std::to_wstring(aLanguage); };
  const auto settled = [](const TSettledLanguage& aSettled) {
    std::wstring text = std::to_wstring(aSettled.Language);
    for (const std::wstring& warning : aSettled.Warnings) text += L"; " + warning;
    return text;
  };
  const int kept = INT_MAX;  // a holder that never lets go
  struct TCase {
    const char* Case;
    const char* Stored;
    int HeldFor;
    std::function<std::wstring()> Call;
    std::wstring Answer;
    const wchar_t* StoredAfter;
    int Refused;  // the opens the lock turned away
  };
  const TCase cases[] = {
      {"the stored language is read after the wait", "1049", 3, [&] { return language(GetDefaultLanguage()); },
       L"1049", L"1049", 3},
      {"a foreign value is corrected after the wait", "1058", 3, [&] { return language(GetDefaultLanguage()); },
       L"1033", L"1033", 3},
      {"a store waits", "1033", 3, [] { return StoreDefaultLanguage(1049), std::wstring(L"stored"); }, L"stored",
       L"1049", 3},
      {"a read without the right to write waits", "1049", 3,
       [&] { return language(ReadDefaultLanguage(false).Language); }, L"1049", L"1049", 3},
      {"a lock kept past the wait: the write fails, and the read is tried once more without waiting", "1058", kept,
       [&] { return language(GetDefaultLanguage()); }, L"raised: " + UnableToWrite(kErrorOplockBreakInProgress),
       L"1058", kOplockWait.Failures + 1},
      {"a run's start waits for no lock: the machine's default, and why", "1049", 3,
       [&] { return settled(SettleDefaultLanguage(std::nullopt, true)); },
       L"1033; the stored language is not read: " + UnableToRead(kErrorOplockBreakInProgress), L"1049", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    WriteTextFile(SettingsFile(), std::string("[ML]\r\n!DefaultLanguage=") + c.Stored + "\r\n");
    holder.Hold(c.HeldFor);
    EXPECT_EQ(AnswerOf(c.Call), c.Answer);
    EXPECT_EQ(holder.Refused(), c.Refused);
    holder.Hold(0);
    EXPECT_EQ(StoredSetting(), c.StoredAfter);
  }
}

TEST_F(DefaultLanguage, AFailedWriteRaisesUnableToWriteWithThePathAndTheSystemsReason) {
  // A settings file that another program holds, sharing reading only: read,
  // but neither the read's correction nor a store can write it.
  WriteTextFile(SettingsFile(), "[ML]\r\n!DefaultLanguage=1058\r\n");
  {
    THeldFile held(SettingsFile());
    EXPECT_EQ(RaisedMessage([] { GetDefaultLanguage(); }), UnableToWrite(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(RaisedMessage([] { StoreDefaultLanguage(1049); }), UnableToWrite(ERROR_SHARING_VIOLATION));
  }
  // Held without any sharing: nothing can be read either.
  WriteTextFile(SettingsFile(), "[ML]\r\n!DefaultLanguage=1049\r\n");
  {
    TOwnedKernelHandle held(CreateFileW(SettingsFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(ReadDefaultLanguage(false).Language, 1033);
    EXPECT_EQ(RaisedMessage([] { StoreDefaultLanguage(1033); }), UnableToWrite(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(StoredSetting(), L"1049");

  // A settings folder that cannot be created: a file stands in its place.
  DeleteFileW(SettingsFile().c_str());
  TFolderSwap swap;
  ASSERT_TRUE(MoveFileW(swap.Folder.c_str(), swap.Kept.c_str()));
  WriteTextFile(swap.Folder, "");
  const std::wstring raised = RaisedMessage([] { StoreDefaultLanguage(1049); });
  DeleteFileW(swap.Folder.c_str());
  EXPECT_EQ(raised.rfind(L"Unable to write to " + SettingsFile() + L"\r\nSystem Error.  Code: ", 0), 0u)
      << ToNarrow(raised);
}

// A run's start settles its language without ever failing on the settings:
// the switch's choice, else what can be read, else the machine's default
// (English here: Wine loads no Russian keyboard), with each reason the
// settings were not read or written.
TEST_F(DefaultLanguage, ARunsLanguageIsSettledWhateverBecomesOfTheSettings) {
  enum TSettingsState {
    ssPlain,
    ssHeldForReading,
    ssHeldWithoutSharing,
    ssFolderInFilesPlace,
    ssFileInFoldersPlace,
    ssFolderRaises,
    ssFileRaises
  };
  const std::wstring notRead = L"the stored language is not read: " + UnableToRead(ERROR_SHARING_VIOLATION);
  struct TCase {
    const char* Case;
    const char* Stored;
    TSettingsState State;
    std::optional<LANGID> Asked;
    bool MayWrite;
    LANGID Language;
    std::vector<std::wstring> Warnings;
    const wchar_t* StoredAfter;  // null: the file is left as it was
  };
  const TCase cases[] = {
      {"the switch is stored", "1033", ssPlain, 1049, true, 1049, {}, L"1049"},
      {"a foreign value is corrected", "1058", ssPlain, std::nullopt, true, 1033, {}, L"1033"},
      {"read when held, nothing to write", "1049", ssHeldForReading, std::nullopt, true, 1049, {}, nullptr},
      {"a correction that cannot be written", "1058", ssHeldForReading, std::nullopt, true, 1033,
       {L"the language 1033 is not stored: " + UnableToWrite(ERROR_SHARING_VIOLATION)}, nullptr},
      {"held without sharing: the machine's default", "1049", ssHeldWithoutSharing, std::nullopt, true, 1033,
       {notRead}, nullptr},
      {"held without sharing: the switch for this run", "1033", ssHeldWithoutSharing, 1049, true, 1049,
       {L"the language 1049 is not stored: " + UnableToWrite(ERROR_SHARING_VIOLATION)}, nullptr},
      {"held, and no right to write: nothing to say", "1033", ssHeldWithoutSharing, 1049, false, 1049, {}, nullptr},
      {"refused for safety: the switch for this run", nullptr, ssFolderInFilesPlace, 1049, true, 1049,
       {SettingsFile() + L" is a folder: not used"}, nullptr},
      {"a folder that cannot be opened: not read", nullptr, ssFileInFoldersPlace, std::nullopt, true, 1033,
       {L"the stored language is not read: " + UnableToRead(ERROR_DIRECTORY)}, nullptr},
      {"a folder that cannot be opened, and no right to write: not read", nullptr, ssFileInFoldersPlace,
       std::nullopt, false, 1033, {L"the stored language is not read: " + UnableToRead(ERROR_DIRECTORY)}, nullptr},
      {"a folder that raises: the switch for this run", "1033", ssFolderRaises, 1049, true, 1049,
       {L"the settings are not used: " + EOSError(ERROR_INVALID_SECURITY_DESCR).Message()}, nullptr},
      {"a file that raises: the machine's default", "1049", ssFileRaises, std::nullopt, true, 1033,
       {L"the settings are not used: " + EOSError(ERROR_INVALID_HANDLE).Message()}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    DeleteFileW(SettingsFile().c_str());
    if (c.Stored) WriteTextFile(SettingsFile(), std::string("[ML]\r\n!DefaultLanguage=") + c.Stored + "\r\n");
    const std::string before = c.Stored ? ReadTextFile(SettingsFile()) : "";
    if (c.State == ssFolderInFilesPlace) {
      ASSERT_TRUE(CreateDirectoryW(SettingsFile().c_str(), nullptr));
    }
    std::optional<TFolderSwap> swap;
    if (c.State == ssFileInFoldersPlace) {
      swap.emplace();
      ASSERT_TRUE(MoveFileW(swap->Folder.c_str(), swap->Kept.c_str()));
      WriteTextFile(swap->Folder, "");
    }
    TRaisingSettingsDouble raising(c.State == ssFolderRaises, c.State == ssFileRaises);
    TSettledLanguage settled{};
    {
      const DWORD share = c.State == ssHeldForReading ? FILE_SHARE_READ : 0;
      TOwnedKernelHandle held;
      if (c.State == ssHeldForReading || c.State == ssHeldWithoutSharing) {
        held.Reset(CreateFileW(SettingsFile().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
      }
      settled = SettleDefaultLanguage(c.Asked, c.MayWrite);
    }
    EXPECT_EQ(settled.Language, c.Language);
    EXPECT_EQ(settled.Warnings, c.Warnings);
    if (swap) {
      EXPECT_EQ(ReadTextFile(swap->Folder), "") << "left alone";
      DeleteFileW(swap->Folder.c_str());
    } else if (c.State == ssFolderInFilesPlace) {
      EXPECT_TRUE(DirectoryExists(SettingsFile())) << "left alone";
      RemoveDirectoryW(SettingsFile().c_str());
    } else if (c.StoredAfter) {
      EXPECT_EQ(StoredSetting(), c.StoredAfter);
    } else {
      EXPECT_EQ(ReadTextFile(SettingsFile()), before);
    }
  }
}

TEST_F(DefaultLanguage, SettingsRefusedForSafetyAreNeitherWrittenNorReportedAsAFailure) {
  // A folder in the file's place, and a file over the 1 MB that a settings
  // file can be: neither is read or written, and the refusal says why.
  ASSERT_TRUE(CreateDirectoryW(SettingsFile().c_str(), nullptr));
  EXPECT_EQ(GetDefaultLanguage(), 1033);
  StoreDefaultLanguage(1049);
  EXPECT_EQ(ReadDefaultLanguage(true).Refusal, SettingsFile() + L" is a folder");
  RemoveDirectoryW(SettingsFile().c_str());

  const std::string large = "[ML]\r\n!DefaultLanguage=1049\r\n" + std::string(1 << 20, ';');
  WriteTextFile(SettingsFile(), large);
  const TLanguageSetting read = ReadDefaultLanguage(true);
  EXPECT_EQ(read.Language, 1033);
  EXPECT_EQ(read.Refusal, SettingsFile() + L" is larger than 1 MB");
  StoreDefaultLanguage(1049);
  EXPECT_EQ(ReadTextFile(SettingsFile()), large);
}

TEST_F(DefaultLanguage, WithoutTheRightToCreateMissingSettingsStayMissing) {
  SetKeyboardLayoutsSource(UsAndRussianLayouts);
  WriteTextFile(SettingsFile(), "[ML]\r\n!DefaultLanguage=1033\r\n");
  EXPECT_EQ(ReadDefaultLanguage(false).Language, 1033) << "stored settings are read";
  WriteTextFile(SettingsFile(), "[ML]\r\n!DefaultLanguage=1058\r\n");
  EXPECT_EQ(ReadDefaultLanguage(false).Language, 1049);
  EXPECT_EQ(StoredSetting(), L"1058") << "and never corrected";
  DeleteFileW(SettingsFile().c_str());
  EXPECT_EQ(ReadDefaultLanguage(false).Language, 1049);
  EXPECT_FALSE(FileExists(SettingsFile()));

  TFolderSwap swap;
  ASSERT_TRUE(MoveFileW(swap.Folder.c_str(), swap.Kept.c_str()));
  const TLanguageSetting read = ReadDefaultLanguage(false);
  EXPECT_EQ(read.Language, 1049);
  EXPECT_EQ(read.Refusal, L"");
  EXPECT_FALSE(FolderLists(ExtractFilePath(swap.Folder), ExtractFileName(swap.Folder))) << "no folder was made";
}

TEST_F(DefaultLanguage, ALinkInPlaceOfTheSettingsFileIsLeftAlone) {
  TTempFolder elsewhere;
  const std::string victimContent = "[ML]\r\n!DefaultLanguage=1049\r\n";
  WriteTextFile(elsewhere / L"victim.ini", victimContent);

  // A second name of another file: read as missing, never written.
  ASSERT_TRUE(CreateHardLinkW(SettingsFile().c_str(), (elsewhere / L"victim.ini").c_str(), nullptr));
  EXPECT_EQ(GetDefaultLanguage(), 1033);
  StoreDefaultLanguage(1033);
  EXPECT_EQ(ReadTextFile(elsewhere / L"victim.ini"), victimContent);
  DeleteFileW(SettingsFile().c_str());

  // A symbolic link to a folder elsewhere.
  CreateDirectoryW((elsewhere / L"target").c_str(), nullptr);
  TFolderLink link(SettingsFile(), elsewhere / L"target");
  ASSERT_TRUE(link.Planted());
  ASSERT_TRUE(GetFileAttributesW(SettingsFile().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetDefaultLanguage(), 1033);
  StoreDefaultLanguage(1049);
  EXPECT_TRUE(link.Remove());
  EXPECT_FALSE(FileExists(SettingsFile()));
  EXPECT_TRUE(DirectoryExists(elsewhere / L"target"));
}

TEST_F(DefaultLanguage, ASettingsFolderThatIsALinkIsNeitherOpenedToEveryoneNorWritten) {
  // The machine's settings folder steps aside for a link and comes back after.
  TTempFolder elsewhere;  // outlives the link to it
  TFolderSwap swap;
  const std::vector<BYTE> accessBefore = AccessListBytes(elsewhere.Path());
  ASSERT_TRUE(MoveFileW(swap.Folder.c_str(), swap.Kept.c_str()));
  TFolderLink link(swap.Folder, elsewhere.Path());
  ASSERT_TRUE(link.Planted());
  ASSERT_TRUE(GetFileAttributesW(swap.Folder.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);

  EXPECT_EQ(GetDefaultLanguage(), 1033);
  StoreDefaultLanguage(1049);
  EXPECT_FALSE(FileExists(elsewhere / L"Settings.ini"));
  EXPECT_EQ(AccessListBytes(elsewhere.Path()), accessBefore);
}

namespace {

std::vector<BYTE> SidOf(const wchar_t* aText) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(aText, &sid)) return {};
  TOwnedLocalMemory owner(sid);
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

std::wstring SidText(PSID aSid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(aSid, &text)) return L"?";
  TOwnedLocalMemory owner(text);
  return text;
}

// One entry of an access list as the tests compare it.
struct TEntry {
  BYTE Type;
  BYTE Flags;
  DWORD Mask;
  std::wstring Sid;
  bool operator==(const TEntry&) const = default;
};

std::ostream& operator<<(std::ostream& aStream, const TEntry& aEntry) {
  return aStream << "{" << int(aEntry.Type) << ", 0x" << std::hex << int(aEntry.Flags) << ", 0x" << aEntry.Mask
                 << std::dec << ", " << ToNarrow(aEntry.Sid) << "}";
}

std::vector<TEntry> Entries(const ACL* aList) {
  std::vector<TEntry> entries;
  for (WORD i = 0; aList && i < aList->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* entry = nullptr;
    GetAce(const_cast<ACL*>(aList), i, reinterpret_cast<void**>(&entry));
    entries.push_back({entry->Header.AceType, entry->Header.AceFlags, entry->Mask, SidText(&entry->SidStart)});
  }
  return entries;
}

// An access list made of aEntries, allow and deny entries only.
std::vector<BYTE> ListOf(const std::vector<TEntry>& aEntries) {
  std::vector<BYTE> bytes(1024);
  auto* list = reinterpret_cast<ACL*>(bytes.data());
  InitializeAcl(list, static_cast<DWORD>(bytes.size()), ACL_REVISION);
  for (const TEntry& entry : aEntries) {
    std::vector<BYTE> sid = SidOf(entry.Sid.c_str());
    if (entry.Type == ACCESS_ALLOWED_ACE_TYPE)
      AddAccessAllowedAceEx(list, ACL_REVISION, entry.Flags, entry.Mask, sid.data());
    else
      AddAccessDeniedAceEx(list, ACL_REVISION, entry.Flags, entry.Mask, sid.data());
  }
  return bytes;
}

constexpr BYTE kAllow = ACCESS_ALLOWED_ACE_TYPE, kDeny = ACCESS_DENIED_ACE_TYPE;
constexpr BYTE kInheritedByAll = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
const wchar_t* const kEveryone = L"S-1-1-0";
const wchar_t* const kUsers = L"S-1-5-32-545";
const wchar_t* const kSystem = L"S-1-5-18";
const wchar_t* const kAdministrators = L"S-1-5-32-544";
const wchar_t* const kOrdinaryUser = L"S-1-5-21-1004336348-1177238915-682003330-1001";
// What the folder's list should hold for Everyone, and nothing else for it.
const TEntry kEveryoneOnFolder{kAllow, 0, kEveryoneSettingsFolderAccess, kEveryone};
const TEntry kEveryoneOnContent{kAllow, kInheritedByAll | INHERIT_ONLY_ACE, kEveryoneSettingsAccess, kEveryone};

}  // namespace

TEST(SettingsFolder, EveryoneMayChangeWhatTheFolderHoldsButNotDeleteOrRepermitTheFolder) {
  const TEntry usersRead{kAllow, kInheritedByAll, FILE_GENERIC_READ, kUsers};
  const TEntry systemInherited{kAllow, kInheritedByAll | INHERITED_ACE, FILE_ALL_ACCESS, kSystem};
  struct TCase {
    const char* Case;
    std::optional<std::vector<TEntry>> Current;  // nullopt: the folder has no list at all
    std::vector<TEntry> Expected;                // empty: left as it is
  };
  const TCase cases[] = {
      {"an empty list", std::vector<TEntry>{}, {kEveryoneOnFolder, kEveryoneOnContent}},
      {"no list: open to all, so deletable by all",
       std::nullopt,
       {{kAllow, kInheritedByAll, FILE_ALL_ACCESS, kSystem},
        {kAllow, kInheritedByAll, FILE_ALL_ACCESS, kAdministrators},
        kEveryoneOnFolder,
        kEveryoneOnContent}},
      {"the modify entry of earlier releases, which covers the folder's own DELETE",
       std::vector<TEntry>{usersRead, {kAllow, kInheritedByAll, kEveryoneSettingsAccess, kEveryone}, systemInherited},
       {usersRead, kEveryoneOnFolder, kEveryoneOnContent, systemInherited}},
      {"full control on the folder",
       std::vector<TEntry>{{kDeny, 0, FILE_WRITE_EA, kEveryone}, {kAllow, kInheritedByAll, GENERIC_ALL, kEveryone}},
       {{kDeny, 0, FILE_WRITE_EA, kEveryone}, kEveryoneOnFolder, kEveryoneOnContent}},
      {"rights on the content only", std::vector<TEntry>{kEveryoneOnContent, usersRead},
       {usersRead, kEveryoneOnFolder, kEveryoneOnContent}},
      {"the rights asked for", std::vector<TEntry>{kEveryoneOnFolder, kEveryoneOnContent, systemInherited}, {}},
      {"GENERIC_ALL inherited by the content counts as granted",
       std::vector<TEntry>{{kAllow, 0, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE, kEveryone},
                           {kAllow, kInheritedByAll | INHERIT_ONLY_ACE, GENERIC_ALL, kEveryone}},
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    std::vector<BYTE> current = c.Current ? ListOf(*c.Current) : std::vector<BYTE>();
    std::vector<BYTE> wanted = SettingsFolderAccessList(c.Current ? reinterpret_cast<ACL*>(current.data()) : nullptr);
    if (c.Expected.empty()) {
      EXPECT_TRUE(wanted.empty());
    } else {
      ASSERT_FALSE(wanted.empty());
      EXPECT_TRUE(IsValidAcl(reinterpret_cast<ACL*>(wanted.data())));
      EXPECT_EQ(Entries(reinterpret_cast<ACL*>(wanted.data())), c.Expected);
    }
  }
}

TEST(SettingsFolder, OnlyTheSystemTheAdministratorsOrTheRunningUserMayOwnIt) {
  TOwnedKernelHandle token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()));
  BYTE user[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
  DWORD size = sizeof(user);
  ASSERT_TRUE(GetTokenInformation(token.Get(), TokenUser, user, size, &size));
  struct TCase {
    std::wstring Owner;
    bool Trusted;
  };
  const TCase cases[] = {
      {kSystem, true},
      {kAdministrators, true},
      {L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true},  // the installer service
      {SidText(reinterpret_cast<TOKEN_USER*>(user)->User.Sid), true},
      {kOrdinaryUser, false},
      {kUsers, false},
      {kEveryone, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsTrustedSettingsOwner(SidOf(c.Owner.c_str()).data()), c.Trusted) << ToNarrow(c.Owner);
  EXPECT_FALSE(IsTrustedSettingsOwner(nullptr));
}

TEST_F(DefaultLanguage, TheFoldersAccessIsSetThroughItsHandle) {
  TTempFolder folder;
  TOwnedKernelHandle handle(CreateFileW(ExcludeTrailingPathDelimiter(folder.Path()).c_str(),
                                        READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(handle);
  GrantEveryoneModifyAccess(handle.Get());
  // Wine keeps a file's access list as its Linux mode bits, so what it stores
  // reads back as Everyone with 0x1301ff on the folder and its content alike
  // (DELETE on the folder included), whatever was asked; what is asked for
  // is the case table above. Both let Everyone change the content.
  bool contentGranted = false;
  for (const TEveryoneEntry& entry : EveryoneEntries(folder.Path())) {
    contentGranted = contentGranted || GrantsModifyAndInherits(entry);
    EXPECT_EQ(entry.Mask & (WRITE_DAC | WRITE_OWNER | GENERIC_ALL), 0u) << std::hex << entry.Mask;
    if (!RunningUnderWine() && !(entry.Flags & INHERIT_ONLY_ACE)) {
      EXPECT_EQ(entry.Mask & DELETE, 0u) << "Everyone may not delete or rename the folder";
    }
  }
  EXPECT_TRUE(contentGranted);

  EXPECT_EQ(GetSettingsFileName(), SettingsFolder() + L"Settings.ini");
  bool settingsGranted = false;
  for (const TEveryoneEntry& entry : EveryoneEntries(SettingsFolder()))
    settingsGranted |= GrantsModifyAndInherits(entry);
  EXPECT_TRUE(settingsGranted);
}

namespace {

std::vector<BYTE> OrdinaryUserOwns(HANDLE) { return SidOf(kOrdinaryUser); }

}  // namespace

TEST_F(DefaultLanguage, AFolderAnOrdinaryUserOwnsIsNeitherReadNorWritten) {
  // Wine gives every folder the running user as its owner; this double gives
  // the settings folder the owner an ordinary user's own folder would have.
  WriteTextFile(SettingsFile(), "[ML]\r\n!DefaultLanguage=1049\r\n");
  const std::vector<BYTE> accessBefore = AccessListBytes(SettingsFolder());
  SetSettingsOwnerSource(OrdinaryUserOwns);
  EXPECT_EQ(GetDefaultLanguage(), 1033) << "the stored Russian is not read";
  EXPECT_EQ(ReadDefaultLanguage(true).Refusal,
            SettingsFolder() + L" belongs to S-1-5-21-1004336348-1177238915-682003330-1001, not to the system, the "
                               L"administrators or this user");
  StoreDefaultLanguage(1033);
  EXPECT_EQ(ReadTextFile(SettingsFile()), "[ML]\r\n!DefaultLanguage=1049\r\n");
  EXPECT_EQ(AccessListBytes(SettingsFolder()), accessBefore);

  DeleteFileW(SettingsFile().c_str());
  EXPECT_EQ(GetDefaultLanguage(), 1033);
  EXPECT_FALSE(FileExists(SettingsFile())) << "nothing is created in it either";
  SetSettingsOwnerSource(nullptr);
}

namespace {

// The folder's path as the swap below uses it: the machine's settings folder
// steps aside, and a link to a folder elsewhere takes its place.
struct TSwap {
  std::wstring Folder, Kept, Elsewhere;
  bool Moved = false, Linked = false;
};
TSwap GSwap;

void SwapFolderForLink(const std::wstring& aFolderPath) {
  EXPECT_EQ(ExcludeTrailingPathDelimiter(aFolderPath), GSwap.Folder);
  GSwap.Moved = MoveFileW(GSwap.Folder.c_str(), GSwap.Kept.c_str());
  GSwap.Linked = GSwap.Moved && PlantFolderLink(GSwap.Folder, GSwap.Elsewhere);
}

}  // namespace

TEST_F(DefaultLanguage, AFolderSwappedForALinkAfterItsCheckLeavesEverythingElsewhereAlone) {
  TTempFolder elsewhere;
  GSwap = {ExcludeTrailingPathDelimiter(SettingsFolder()), ExcludeTrailingPathDelimiter(SettingsFolder()) + L".kept",
           ExcludeTrailingPathDelimiter(elsewhere.Path())};
  const std::vector<BYTE> accessBefore = AccessListBytes(elsewhere.Path());
  struct TPutBack {
    ~TPutBack() {
      SetSettingsFolderChecked(nullptr);
      if (GSwap.Linked) RemoveFolderLink(GSwap.Folder);
      if (GSwap.Moved) MoveFileW(GSwap.Kept.c_str(), GSwap.Folder.c_str());
    }
  } putBack;

  SetSettingsFolderChecked(SwapFolderForLink);
  StoreDefaultLanguage(1049);
  SetSettingsFolderChecked(nullptr);
  ASSERT_TRUE(GSwap.Moved) << "the folder is held, but not against renaming";
  ASSERT_TRUE(GSwap.Linked);
  // Nothing reaches the folder the link points to: a write by path would
  // create the file there.
  EXPECT_EQ(ListTree(elsewhere.Path()), std::vector<std::wstring>{});
  EXPECT_EQ(AccessListBytes(elsewhere.Path()), accessBefore);
  // Windows names the file made through the held folder by the folder's new
  // path, so the setting lands in the folder that was checked. Wine names it
  // by the folder's old path with the file's name left out; the file then
  // does not pass as the folder's own entry and nothing is written at all.
  const std::wstring written = TIniFile(GSwap.Kept + L"\\Settings.ini").ReadString(L"ML", L"!DefaultLanguage", L"");
  EXPECT_EQ(written, RunningUnderWine() ? L"" : L"1049");
}
