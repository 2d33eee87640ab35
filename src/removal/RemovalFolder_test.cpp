// The removal deletes only in the real Program Files folder: when the shell
// cannot give it, the run fails before it touches anything.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <vector>

#include "ProductConstants.h"
#include "Removal.h"
#include "ProductRemoval.h"
#include "ProgramPaths.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

// Where the shell finds the Program Files folder that the program sees.
#ifdef _WIN64
constexpr const wchar_t* kProgramFilesValue = L"ProgramFilesDir (x86)";
#else
constexpr const wchar_t* kProgramFilesValue = L"ProgramFilesDir";
#endif

}  // namespace

TEST(RemovalFolder, WithoutTheRealProgramFilesNothingIsDeletedAndTheSystemSaysWhy) {
  // A "Keepcase" folder with the product's files wherever a stand-in for
  // Program Files could lie: the user's application data, the temporary folder.
  std::vector<std::wstring> planted;
  for (const std::wstring& folder : {GetSpecialFolder(CSIDL_APPDATA), SystemTemporaryFolder()}) {
    for (const wchar_t* file : kProductFiles) {
      WriteTextFile(folder + file, "not the product's");
      planted.push_back(folder + file);
    }
  }
  TScopeExit removePlanted([] {
    RemoveTree(GetSpecialFolder(CSIDL_APPDATA) + kProductFolder);
    RemoveTree(SystemTemporaryFolder() + kProductFolder);
  });

  {
    // The registered folder leads through a file, so the shell cannot give it.
    TSavedRegistryValue programFiles(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion",
                                     kProgramFilesValue);
    ASSERT_TRUE(programFiles.Set(L"C:\\windows\\win.ini\\Program Files"));
    try {
      RemoveProductAndEntry();
      ADD_FAILURE() << "no failure";
    } catch (const EOSError& e) {
      EXPECT_NE(e.ErrorCode(), 0u);
      EXPECT_EQ(e.Message(), L"System Error.  Code: " + std::to_wstring(e.ErrorCode()) + L".\r\n" +
                                 SysErrorMessage(e.ErrorCode()));
    }
  }
  for (const std::wstring& file : planted) EXPECT_TRUE(FileExists(file)) << ToNarrow(file);
}
