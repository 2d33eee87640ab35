/*
 * Runs the accessor against real keys of the current user to pin down how failures are reported. A
 * fixture builds one lasting and one volatile key before each test and removes them afterwards.
 * The tests provoke refusals through missing keys, a volatile parent and read-only access, then
 * check the error code or exception as well as what is left in the registry.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "Handles.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

const wchar_t* const kTestKey = L"Software\\UninstallTests\\Registry";

// A fixed key of the current user, deleted before and after each test; a
// plain subkey and a volatile one below it (the plain one first: a key is
// created with its missing parents, which take its options).
class RegistryErrors : public testing::Test {
protected:
  void SetUp() override {
    // Clears what an interrupted earlier run may have left, so that each test starts from the same
    // keys.
    Delete();
    for (DWORD options : {REG_OPTION_NON_VOLATILE, REG_OPTION_VOLATILE}) {
      const std::wstring name = std::wstring(kTestKey) + (options == REG_OPTION_VOLATILE ? L"\\Volatile" : L"\\Plain");
      TOwnedKey key;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr,
                                key.Put(), nullptr),
                ERROR_SUCCESS);
    }
  }
  void TearDown() override { Delete(); }
  // The result is ignored because there is usually nothing to delete before a test. It removes the
  // parent of the test key, and so everything below it.
  static void Delete() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\UninstallTests"); }
};

}  // namespace

// The accessor answers false, and the thread's last error holds the system's
// code for the caller to report.
TEST_F(RegistryErrors, AKeyThatCannotBeOpenedOrDeletedLeavesTheSystemsCode) {
  struct TCase {
    const char* Name;
    std::function<bool(TRegistry&)> Call;
    DWORD Error;
  };
  const std::wstring base = kTestKey;
  // The paths are relative to the root, which works because each case gets a new accessor with no
  // key open. The volatile case passes true to reach the creating call, which the system refuses
  // since a lasting key cannot have a volatile parent.
  const TCase cases[] = {
      {"opening a missing key", [&](TRegistry& r) { return r.OpenKey(base + L"\\Missing", false); },
       ERROR_FILE_NOT_FOUND},
      {"creating a lasting key below a volatile one",
       [&](TRegistry& r) { return r.OpenKey(base + L"\\Volatile\\Lasting", true); }, ERROR_CHILD_MUST_BE_VOLATILE},
      {"deleting a missing key", [&](TRegistry& r) { return r.DeleteKey(base + L"\\Missing"); }, ERROR_FILE_NOT_FOUND},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Cleared so that the code checked below can only come from the call under test.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(c.Call(registry));
    EXPECT_EQ(GetLastError(), c.Error);
  }
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  // No key is open in this accessor, so both paths are resolved from the root.
  EXPECT_FALSE(registry.KeyExists(base + L"\\Volatile\\Lasting")) << "the refused key was not created";
  EXPECT_TRUE(registry.OpenKey(base + L"\\Plain", false)) << "a key that opens is still opened";
}

TEST_F(RegistryErrors, AValueThatCannotBeWrittenRaisesTheMessageWithTheSystemsReason) {
  const struct {
    const char* Name;
    std::function<void(TRegistry&)> Write;
  } cases[] = {
      {"a string", [](TRegistry& r) { r.WriteString(L"DisplayName", L"x"); }},
      {"a DWORD", [](TRegistry& r) { r.WriteInteger(L"DisplayName", 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRegistry registry(KEY_READ);  // a key opened for reading takes no values
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(std::wstring(kTestKey) + L"\\Plain", false));
    try {
      c.Write(registry);
      ADD_FAILURE() << "no failure";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      // The second line is taken from EOSError itself, so the check holds in whatever language the
      // system reports its errors.
      EXPECT_EQ(e.Message(), L"Failed to set data for 'DisplayName'\r\n" + EOSError(ERROR_ACCESS_DENIED).Message());
    }
    // Read access is enough for this query, so false here means that the refused write left no
    // value.
    EXPECT_FALSE(registry.ValueExists(L"DisplayName"));
  }
}

TEST_F(RegistryErrors, AWrittenDwordIsFourBytesOfItsTypeAndADeletedValueIsGoneOnceOrTwice) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(registry.OpenKey(std::wstring(kTestKey) + L"\\Plain", false));
  registry.WriteInteger(L"Size", 0xFFFFFFFFu);  // unsigned throughout
  DWORD type = 0, data = 0, size = sizeof(data);
  // Read through the system rather than the accessor, accepting any type, so that a wrong type or
  // size would show in the checks.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kTestKey) + L"\\Plain").c_str(), L"Size", RRF_RT_ANY, &type,
                         &data, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(data, 0xFFFFFFFFu);

  EXPECT_TRUE(registry.DeleteValue(L"Size"));
  EXPECT_FALSE(registry.ValueExists(L"Size"));
  // The system now answers that the value is not found, which the accessor turns into success.
  EXPECT_TRUE(registry.DeleteValue(L"Size")) << "a value already gone counts as deleted";

  TRegistry reader(KEY_READ);
  reader.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reader.OpenKey(std::wstring(kTestKey) + L"\\Plain", false));
  // The value is written back through the accessor with full rights, so the last check can show
  // that the refused delete left it in place.
  registry.WriteInteger(L"Size", 1);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(reader.DeleteValue(L"Size"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(registry.ValueExists(L"Size"));
}
