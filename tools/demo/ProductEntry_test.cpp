// Registering the product's entry: the details it takes from the product
// folder, and the failure when its key cannot be created. (The name and the
// commands, and the entry's removal, are tested with the rest of the product
// removal.)
#include <gtest/gtest.h>

#include <vector>

#include "Handles.h"
#include "MachineView.h"
#include "common/ProductConstants.h"
#include "common/ProductFixture_test.h"
#include "common/Product.h"
#include "ProgramPaths.h"
#include "Registry.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "ProductEntry.h"

namespace {

// The product's key as a 32-bit program sees it, there but locked against
// everybody; opened up and deleted again at the end.
class LockedUninstallKey : public testing::Test {
protected:
  void SetUp() override {
    DeleteProductKey();
    TOwnedKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_PROGRAM_VIEW,
                              nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    key.Reset();
    ASSERT_EQ(LockProductKey(), ERROR_SUCCESS);
  }
  void TearDown() override { DeleteProductKey(); }
};

// A value of the product's key as stored: its type and its bytes.
struct TStoredValue {
  bool Found = false;
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;

  std::wstring Text() const {
    std::wstring text(reinterpret_cast<const wchar_t*>(Data.data()), Data.size() / sizeof(wchar_t));
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
  }
  DWORD Dword() const { return Data.size() == sizeof(DWORD) ? *reinterpret_cast<const DWORD*>(Data.data()) : 0; }
};

TStoredValue StoredValue(const wchar_t* aName) {
  TStoredValue value;
  TOwnedKey key;
  DWORD size = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ | KEY_PROGRAM_VIEW, key.Put()) != ERROR_SUCCESS ||
      RegQueryValueExW(key.Get(), aName, nullptr, &value.Type, nullptr, &size) != ERROR_SUCCESS)
    return value;
  value.Data.resize(size);
  value.Found = RegQueryValueExW(key.Get(), aName, nullptr, &value.Type, value.Data.data(), &size) == ERROR_SUCCESS;
  value.Data.resize(size);
  return value;
}

// The local date as the entry spells it.
std::wstring Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Format(L"%.4d%.2d%.2d", {now.wYear, now.wMonth, now.wDay});
}

// The product folder as the installer leaves it before it registers: its main
// executable one of the build's fixtures, and data files of known sizes. The
// folder and the key are deleted before and after each test.
class ProductEntry : public testing::Test {
protected:
  void SetUp() override {
    Clean();
    ASSERT_TRUE(ForceDirectories(ProductFolder() + L"Data\\Deep"));
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    RemoveTree(ProductFolder());
    DeleteProductKey();
  }
  static void PutMainExecutable(const wchar_t* aFixture) {
    ASSERT_TRUE(CopyFileW((TestBinFolder() + aFixture).c_str(), (ProductFolder() + L"Pavlar.exe").c_str(), FALSE));
  }
  static uint64_t SizeOf(const std::wstring& aFile) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(aFile.c_str(), GetFileExInfoStandard, &data)) << ToNarrow(aFile);
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
};

}  // namespace

TEST_F(ProductEntry, RegisteringWritesEachDetailWithItsTypeAndContent) {
  PutMainExecutable(L"version-1.2.3.4.exe");
  WriteTextFile(ProductFolder() + L"Data\\licenses.db", std::string(10000, 'x'));
  WriteTextFile(ProductFolder() + L"Data\\Deep\\cache.bin", "x");
  SetFileAttributesW((ProductFolder() + L"Data\\Deep\\cache.bin").c_str(), FILE_ATTRIBUTE_HIDDEN);
  WriteTextFile(ProductFolder() + L"empty.txt", "");
  // A link inside the folder to a megabyte outside it: not the product's size.
  TTempFolder elsewhere;
  WriteTextFile(elsewhere / L"big.bin", std::string(1 << 20, 'x'));
  TFolderLink link(ProductFolder() + L"Data\\Elsewhere", elsewhere.Path());
  ASSERT_TRUE(link.Planted());
  const uint64_t bytes = SizeOf(ProductFolder() + L"Pavlar.exe") + 10000 + 1;

  const std::wstring before = Today();
  RegisterProductEntry();
  const std::wstring after = Today();

  const struct {
    const wchar_t* Name;
    DWORD Type;
    std::wstring Text;
  } texts[] = {
      {L"DisplayVersion", REG_SZ, L"1.2.3.4"},
      {L"Publisher", REG_SZ, L"ORVANTIS"},
      // Ending in a backslash, in the Program Files folder a 32-bit program sees.
      {L"InstallLocation", REG_SZ, GetSpecialFolder(CSIDL_PROGRAM_FILESX86) + L"Keepcase\\"},
  };
  for (const auto& c : texts) {
    const TStoredValue value = StoredValue(c.Name);
    ASSERT_TRUE(value.Found) << ToNarrow(c.Name);
    EXPECT_EQ(value.Type, c.Type) << ToNarrow(c.Name);
    EXPECT_EQ(value.Text(), c.Text) << ToNarrow(c.Name);
  }
  const TStoredValue date = StoredValue(L"InstallDate");
  EXPECT_EQ(date.Type, static_cast<DWORD>(REG_SZ));
  EXPECT_TRUE(date.Text() == before || date.Text() == after) << ToNarrow(date.Text());

  const struct {
    const wchar_t* Name;
    DWORD Value;
  } dwords[] = {
      // The whole folder's bytes in KB, rounded up; the link's target left out.
      {L"EstimatedSize", static_cast<DWORD>((bytes + 1023) / 1024)},
      {L"NoModify", 1},
      {L"NoRepair", 1},
  };
  for (const auto& c : dwords) {
    const TStoredValue value = StoredValue(c.Name);
    ASSERT_TRUE(value.Found) << ToNarrow(c.Name);
    EXPECT_EQ(value.Type, static_cast<DWORD>(REG_DWORD)) << ToNarrow(c.Name);
    EXPECT_EQ(value.Data.size(), sizeof(DWORD)) << ToNarrow(c.Name);
    EXPECT_EQ(value.Dword(), c.Value) << ToNarrow(c.Name);
  }
}

// An earlier registration's version stays only while it is true: a main
// executable without a version, or none at all, takes it away.
TEST_F(ProductEntry, TheVersionIsTheMainExecutablesFileVersionOrLeftOut) {
  const struct {
    const wchar_t* Fixture;  // null: no Pavlar.exe in the folder
    const wchar_t* Version;  // null: no "DisplayVersion"
  } cases[] = {
      {L"version-1.0.0.0.exe", L"1.0.0.0"},
      {L"version-65535.1.65535.2.exe", L"65535.1.65535.2"},  // each part unsigned
      {L"standin-noversion.exe", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture ? ToNarrow(c.Fixture) : "no main executable");
    DeleteFileW((ProductFolder() + L"Pavlar.exe").c_str());
    if (c.Fixture) PutMainExecutable(c.Fixture);
    WriteProgramViewValue(kProductKey, L"DisplayVersion", L"0.9.0.0");

    RegisterProductEntry();

    const TStoredValue version = StoredValue(L"DisplayVersion");
    EXPECT_EQ(version.Found, c.Version != nullptr);
    if (c.Version) {
      EXPECT_EQ(version.Type, static_cast<DWORD>(REG_SZ));
      EXPECT_EQ(version.Text(), c.Version);
    }
    EXPECT_EQ(StoredValue(L"Publisher").Text(), L"ORVANTIS") << "the other details are written all the same";
    EXPECT_EQ(StoredValue(L"NoRepair").Dword(), 1u);
  }
}

// A version that must go but stays is a failed delete, not a failed write:
// the key opened here without the right to change it refuses the delete.
TEST_F(ProductEntry, AStaleVersionThatCannotBeDeletedIsReportedAsAFailedDelete) {
  WriteProgramViewValue(kProductKey, L"DisplayVersion", L"0.9.0.0");  // and no Pavlar.exe: it must go
  TRegistry entry(KEY_QUERY_VALUE | KEY_PROGRAM_VIEW);
  entry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(entry.OpenKey(kProductKey, false));
  try {
    WriteEntryDetails(entry, ProductFolder());
    ADD_FAILURE() << "no failure";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(e.Message(), EOSError(L"Failed to delete value 'DisplayVersion'", ERROR_ACCESS_DENIED).Message());
  }
  EXPECT_EQ(StoredValue(L"DisplayVersion").Text(), L"0.9.0.0");
}

TEST_F(LockedUninstallKey, RegisteringRaisesTheKeyAndTheSystemsReason) {
  try {
    RegisterProductEntry();
    ADD_FAILURE() << "no failure";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(e.Message(), std::wstring(L"Не удалось создать раздел реестра HKEY_LOCAL_MACHINE\\") + kProductKey +
                               L".\r\n" + EOSError(ERROR_ACCESS_DENIED).Message());
  }
}
