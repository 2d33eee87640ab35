/*
 * Checks folder lookups against the live system by asking for the same folders through other calls
 * and comparing. The tests go through the default registry and register nothing, so start-up must
 * have registered the folder provider first. Tests that need a missing folder or a long temporary
 * path set one up under a temporary root.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include "BaseFolders.h"
#include "BaseFoldersWin.h"
#include "Handles.h"
#include "TestSupport.h"

namespace {

// The shell's own answer, asked another way than the provider asks it.
std::wstring ShellAnswer(int aCSIDL) {
  wchar_t path[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, aCSIDL, FALSE)) return {};
  return path;
}

// Sets the variable the system reads the temporary path from, and restores it.
class TTemporaryPathVariable {
public:
  explicit TTemporaryPathVariable(const std::wstring& aValue) {
    // The call returns 0 when TMP is unset and the size needed when the value does not fit, so
    // only a length in between means FOld holds the old value.
    DWORD length = GetEnvironmentVariableW(L"TMP", FOld, MAX_PATH * 2);
    FHadOld = length > 0 && length < MAX_PATH * 2;
    SetEnvironmentVariableW(L"TMP", aValue.c_str());
  }
  // A null value removes the variable instead of setting it to empty text.
  ~TTemporaryPathVariable() { SetEnvironmentVariableW(L"TMP", FHadOld ? FOld : nullptr); }

private:
  bool FHadOld = false;
  wchar_t FOld[MAX_PATH * 2] = {};
};

TEST(BaseFolders, ShellFoldersEndInOneDelimiter) {
  std::wstring programs = GetFolder(CSIDL_PROGRAMS, false);
  EXPECT_EQ(programs, IncludeTrailingPathDelimiter(ShellAnswer(CSIDL_PROGRAMS)));
  EXPECT_TRUE(DirectoryExists(programs)) << ToNarrow(programs);
  EXPECT_NE(programs.substr(programs.size() - 2), L"\\\\");

  wchar_t temp[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  EXPECT_EQ(GetFolder(CSIDL_BASE_TEMPORARY, false), std::wstring(temp, length));
  EXPECT_EQ(GetFolder(CSIDL_BASE_TEMPORARY, false).back(), L'\\');
}

TEST(BaseFolders, AFolderTheShellCannotGiveIsALoneDelimiter) {
  const int cases[] = {
      CSIDL_INTERNET,  // a virtual folder: no path
      0x7E,            // no folder at all
  };
  for (int csidl : cases) EXPECT_EQ(GetFolder(csidl, false), L"\\") << csidl;
}

TEST(BaseFolders, AForcedMissingFolderIsCreated) {
  TTempFolder root;
  std::wstring templates = root / L"Templates";
  TUserShellFolder redirect(L"Templates");
  ASSERT_TRUE(redirect.Set(templates));
  ASSERT_FALSE(DirectoryExists(templates));

  GetFolder(CSIDL_TEMPLATES, false);  // Wine names the missing folder, Windows may not: only creation counts here
  EXPECT_FALSE(DirectoryExists(templates));
  // The flag adds CSIDL_FLAG_CREATE to the request, the one difference from the call above.
  EXPECT_EQ(GetFolder(CSIDL_TEMPLATES, true), templates + L"\\");
  EXPECT_TRUE(DirectoryExists(templates));
}

TEST(BaseFolders, ALongTemporaryPathComesBackWhole) {
  TTempFolder root;
  // Padding to 230 plus the delimiter gives 231 characters. The first request, for 200, is
  // answered with 232, so the second asks with 233 and gets the whole path.
  std::wstring longPath = root.Path() + std::wstring(230 - root.Path().size(), L'x') + L"\\";
  ASSERT_TRUE(ForceDirectories(longPath));
  TTemporaryPathVariable variable(longPath);
  std::wstring folder = GetFolder(CSIDL_BASE_TEMPORARY, false);
  EXPECT_EQ(folder, longPath);
  EXPECT_GT(folder.size(), 200u);
}

TEST(BaseFolders, EachLookupGivesAFreshProvider) {
  // Both references are held at once, so the two addresses cannot match through reused memory.
  TInterfaceRef<IInterface> first = TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseFolders::IID);
  TInterfaceRef<IInterface> second = TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseFolders::IID);
  EXPECT_FALSE(first == second);
  EXPECT_TRUE(Supports<IBaseFolders>(first));
  EXPECT_TRUE(Supports<IBaseFolders>(second));
}

}  // namespace
