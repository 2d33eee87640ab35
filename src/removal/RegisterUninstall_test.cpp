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

// Gives the key an empty access list (nobody may do anything) or none at all
// (everybody may do everything).
LSTATUS SetAccessList(HKEY aKey, bool aNobody) {
  SECURITY_DESCRIPTOR descriptor;
  ACL empty;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  InitializeAcl(&empty, sizeof(empty), ACL_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, aNobody ? &empty : nullptr, FALSE);
  return RegSetKeySecurity(aKey, DACL_SECURITY_INFORMATION, &descriptor);
}

// The product's key as a 32-bit program sees it, there but locked against
// everybody, as an administrator or a security program may leave it; opened
// up and deleted again at the end.
class LockedUninstallKey : public testing::Test {
protected:
  void SetUp() override {
    DeleteProductKey();
    TOwnedKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_PROGRAM_VIEW,
                              nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetAccessList(key.Get(), true), ERROR_SUCCESS);
  }
  void TearDown() override {
    TOwnedKey key;  // its owner may always change the access list
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, WRITE_DAC | KEY_PROGRAM_VIEW, key.Put()) == ERROR_SUCCESS)
      SetAccessList(key.Get(), false);
    key.Reset();
    DeleteProductKey();
  }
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
