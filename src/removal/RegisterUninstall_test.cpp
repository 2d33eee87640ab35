// Registering the product's entry when its key cannot be created. (The written
// entry and its removal are tested with the rest of the product removal.)
#include <gtest/gtest.h>

#include "Handles.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProductFixture_test.h"
#include "ProductRemoval.h"
#include "SysUtils.h"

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

}  // namespace

TEST_F(LockedUninstallKey, RegisteringRaisesTheKeyAndTheSystemsReason) {
  try {
    RegisterUninstall(true);
    ADD_FAILURE() << "no failure";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(e.Message(), std::wstring(L"Не удалось создать раздел реестра HKEY_LOCAL_MACHINE\\") + kProductKey +
                               L".\r\n" + EOSError(ERROR_ACCESS_DENIED).Message());
  }
}
