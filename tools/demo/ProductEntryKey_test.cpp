/*
 * Checks the name, icon and uninstall commands that RegisterProductEntry stores, and that
 * RemoveProductKey takes the whole key away. The tests work on the machine's real registry, so
 * each one starts and ends by deleting the product's key. They read back through the plain
 * registry API instead of TRegistry, which keeps the check independent of the class that wrote the
 * values.
 */
#include <gtest/gtest.h>

#include "Handles.h"
#include "MachineView.h"
#include "common/ProductConstants.h"
#include "common/ProductFixture_test.h"
#include "ProductEntry.h"
#include "common/Product.h"
#include "steps/UninstallKey.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

namespace {

// The product key as a 32-bit program sees it; deleted before and after each test.
class UninstallKey : public testing::Test {
protected:
  void SetUp() override { DeleteProductKey(); }
  void TearDown() override { DeleteProductKey(); }

  // The result of the open is not checked here: a key that cannot be opened comes back as an empty
  // TOwnedKey, which the tests take as "not there".
  static TOwnedKey Open(const std::wstring& aKey, REGSAM aView = KEY_PROGRAM_VIEW) {
    TOwnedKey key;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, aKey.c_str(), 0, KEY_READ | aView, key.Put());
    return key;
  }

  static std::wstring Value(HKEY aKey, const wchar_t* aName, DWORD* aType = nullptr) {
    wchar_t data[1024] = {};
    // One character of the zeroed buffer is held back, so text stored without its terminator still
    // ends: at most 2046 of the 2048 bytes are filled. A longer value fails the read and gives
    // "<missing>".
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(aKey, aName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
      return L"<missing>";
    // Set only after a successful read; otherwise the caller's variable keeps what it held.
    if (aType) *aType = type;
    return data;
  }

  const std::wstring uninstaller = GetSpecialFolder(CSIDL_PROGRAM_FILES_OF_PROGRAM) + L"Keepcase\\uninstall.exe";
};

}  // namespace

TEST_F(UninstallKey, RegisteringWritesTheStringsQuotedInTheProgramsView) {
  RegisterProductEntry();
  TOwnedKey key = Open(kProductKey);
  ASSERT_TRUE(key);
  DWORD type = 0;
  EXPECT_EQ(Value(key.Get(), L"DisplayName", &type), L"Орвантис: Сервер ДКР");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Value(key.Get(), L"DisplayIcon"), uninstaller);
  // The path has spaces: bare, "C:\Program.exe" would run in its place.
  EXPECT_EQ(Value(key.Get(), L"UnInstallString", &type), L"\"" + uninstaller + L"\"");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Value(key.Get(), L"QuietUninstallString", &type), L"\"" + uninstaller + L"\" /quiet");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_NE(uninstaller.find(L"(x86)"), std::wstring::npos) << "the folder a 32-bit program sees";
  EXPECT_FALSE(Open(kProductKey, KEY_WOW64_64KEY)) << "the 64-bit view is left alone";
}

TEST_F(UninstallKey, RegisteringOverAnExistingKeyOverwritesItsStringsAndKeepsTheRest) {
  WriteProgramViewValue(kProductKey, L"DisplayName", L"old name");
  WriteProgramViewValue(kProductKey, L"DisplayIcon", L"old icon");
  // An older uninstall string, written without quotes.
  WriteProgramViewValue(kProductKey, L"UnInstallString", L"C:\\Program Files (x86)\\Keepcase\\uninstall.exe");
  // A value that registering never writes, so it survives only if the existing key is opened and
  // not recreated.
  WriteProgramViewValue(kProductKey, L"HelpLink", L"kept");
  RegisterProductEntry();
  TOwnedKey key = Open(kProductKey);
  EXPECT_EQ(Value(key.Get(), L"DisplayName"), L"Орвантис: Сервер ДКР");
  EXPECT_EQ(Value(key.Get(), L"DisplayIcon"), uninstaller);
  EXPECT_EQ(Value(key.Get(), L"UnInstallString"), L"\"" + uninstaller + L"\"");
  EXPECT_EQ(Value(key.Get(), L"QuietUninstallString"), L"\"" + uninstaller + L"\" /quiet");
  EXPECT_EQ(Value(key.Get(), L"HelpLink"), L"kept");
}

TEST_F(UninstallKey, UnregisteringDeletesTheKeyWithItsSubkeysAndLeavesItsSiblings) {
  const std::wstring sibling = std::wstring(kUninstallParentKey) + L"\\Corvane Suite Sibling";
  WriteProgramViewValue(kProductKey, L"DisplayName", L"x");
  // Two levels down, because RegDeleteKeyExW refuses a key that still has subkeys.
  WriteProgramViewValue(std::wstring(kProductKey) + L"\\Components\\Deep", L"Value", L"y");
  WriteProgramViewValue(sibling, L"DisplayName", L"stays");
  RemoveProductKey();
  EXPECT_FALSE(Open(kProductKey));
  EXPECT_TRUE(Open(sibling));
  // The fixture's own cleanup passes no name, so the sibling has to be deleted here.
  DeleteProductKey(L"Corvane Suite Sibling");

  RemoveProductKey();  // a key already gone is not an error
  EXPECT_FALSE(Open(kProductKey));
}
