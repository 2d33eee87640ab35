#include <gtest/gtest.h>

#include <aclapi.h>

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

TEST_F(DefaultLanguage, AFailedWriteRaisesUnableToWriteWithThePath) {
  // A folder in place of the file makes every write fail; the read then
  // finds no plain file and writes nothing, but a store must be told.
  ASSERT_TRUE(CreateDirectoryW(SettingsFile().c_str(), nullptr));
  EXPECT_EQ(GetDefaultLanguage(), 1033);
  StoreDefaultLanguage(1049);  // not a plain file: left alone
  RemoveDirectoryW(SettingsFile().c_str());

  // A settings file that may not be written.
  WriteTextFile(SettingsFile(), "[ML]\r\n!DefaultLanguage=1058\r\n");
  THeldFile held(SettingsFile());  // open without write sharing: writes fail
  try {
    GetDefaultLanguage();
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Unable to write to " + SettingsFile());
  }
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
  TPlantedLink link(elsewhere / L"target", SettingsFile());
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
  struct TFolderSwap {
    const std::wstring Folder = ExcludeTrailingPathDelimiter(SettingsFolder());
    const std::wstring Kept = Folder + L".kept";
    ~TFolderSwap() {
      if (DirectoryExists(Kept) && !EntryExists(Folder)) MoveFileW(Kept.c_str(), Folder.c_str());
    }
  };
  TTempFolder elsewhere;  // outlives the link to it
  TFolderSwap swap;
  const std::vector<BYTE> accessBefore = AccessListBytes(elsewhere.Path());
  ASSERT_TRUE(MoveFileW(swap.Folder.c_str(), swap.Kept.c_str()));
  TPlantedLink link(elsewhere.Path(), swap.Folder);
  ASSERT_TRUE(link.Planted());
  ASSERT_TRUE(GetFileAttributesW(swap.Folder.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);

  EXPECT_EQ(GetDefaultLanguage(), 1033);
  StoreDefaultLanguage(1049);
  EXPECT_FALSE(FileExists(elsewhere / L"Settings.ini"));
  EXPECT_EQ(AccessListBytes(elsewhere.Path()), accessBefore);
}

TEST_F(DefaultLanguage, EveryoneMayModifyTheSettingsFolderButNotChangeItsPermissions) {
  TTempFolder folder;
  for (const TEveryoneEntry& entry : EveryoneEntries(folder.Path()))
    ASSERT_FALSE(GrantsModifyAndInherits(entry)) << "Wine's default gives Everyone read access only";

  GrantEveryoneModifyAccess(folder.Path());
  bool granted = false;
  for (const TEveryoneEntry& entry : EveryoneEntries(folder.Path())) {
    granted = granted || GrantsModifyAndInherits(entry);
    // Wine stores the entry asked for (0x1301bf) as 0x1301ff; neither lets
    // anyone change permissions or take the folder over.
    EXPECT_EQ(entry.Mask & (WRITE_DAC | WRITE_OWNER | GENERIC_ALL), 0u) << std::hex << entry.Mask;
  }
  EXPECT_TRUE(granted);

  const std::vector<BYTE> grantedList = AccessListBytes(folder.Path());
  GrantEveryoneModifyAccess(folder.Path());  // present already: not added again
  EXPECT_EQ(AccessListBytes(folder.Path()), grantedList);

  EXPECT_EQ(GetSettingsFileName(), SettingsFolder() + L"Settings.ini");
  bool settingsGranted = false;
  for (const TEveryoneEntry& entry : EveryoneEntries(SettingsFolder()))
    settingsGranted |= GrantsModifyAndInherits(entry);
  EXPECT_TRUE(settingsGranted);
}
