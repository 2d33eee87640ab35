// Start-up that the toolkit's tests need beyond uSetup's own messages: the
// interface registry with the known-folder provider, and COM on the main
// thread, as the installer that shares the toolkit has it.
#include <gtest/gtest.h>

#include <objbase.h>

#include "BaseFoldersWin.h"
#include "BaseInterfaces.h"
#include "PlatformUnits.h"

namespace {

class TToolkitEnvironment : public testing::Environment {
public:
  void SetUp() override {
    SysUtils_Initialization();
    BaseInterfaces_Initialization();
    BaseFoldersWin_Initialization();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override {
    CoUninitialize();
    BaseFoldersWin_Finalization();
    BaseInterfaces_Finalization();
  }
};
testing::Environment* const GToolkitEnvironment = testing::AddGlobalTestEnvironment(new TToolkitEnvironment);

}  // namespace
