// The removal deletes only in the real Program Files folder: when the shell
// cannot give it, the run fails before it touches anything; where an
// administrator moved it and left a junction at its name, the product is
// removed where it lies.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <vector>

#include "LongPaths.h"
#include "common/Product.h"
#include "common/ProductConstants.h"
#include "common/ProductFixture_test.h"
#include "Removal.h"
#include "common/Product.h"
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

namespace {

// The system's Program Files folder for the program, named aPath for the life
// of the object.
class TProgramFilesAt {
public:
  explicit TProgramFilesAt(const std::wstring& aPath) {
    if (!FValue.Set(aPath)) ADD_FAILURE() << "the Program Files value cannot be written";
  }

private:
  TSavedRegistryValue FValue{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", kProgramFilesValue};
};

}  // namespace

// An administrator moved Program Files and left a junction at the name the
// system gives (under Wine a Linux link in drive_c, which shows as a folder
// with the reparse attribute, as a junction does). The product value resolves
// that folder once, and only that one: a product folder that is itself a
// link stays as it stands, so that nothing follows it.
TEST(RemovalFolder, TheProductLiesInProgramFilesAsResolvedOnceAndNoLinkBelowItIsResolved) {
  TTempFolder temp;
  const std::wstring relocated = temp / L"Relocated\\", plain = temp / L"Plain\\", elsewhere = temp / L"Elsewhere\\";
  for (const std::wstring& folder : {relocated, plain, elsewhere}) ASSERT_TRUE(ForceDirectories(folder));
  const TFolderLink programs(temp / L"Programs", relocated);
  const TFolderLink product(plain + kProductFolder, elsewhere);
  ASSERT_TRUE(programs.Planted() && product.Planted());
  struct TCase {
    const char* Case;
    std::wstring ProgramFiles;  // as the system names it
    std::wstring Folder;        // the product folder, ordinary form
  };
  const TCase cases[] = {
      {"Program Files reached through a link", temp / L"Programs", relocated + kProductFolder},
      {"Program Files where it lies", ExcludeTrailingPathDelimiter(relocated), relocated + kProductFolder},
      {"a product folder that is itself a link", ExcludeTrailingPathDelimiter(plain), plain + kProductFolder},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    const TProgramFilesAt programFiles(c.ProgramFiles);
    ASSERT_EQ(ProductFolder(), IncludeTrailingPathDelimiter(c.ProgramFiles) + kProductFolder);
    const TProduct found = ProductOnThisMachine();
    EXPECT_EQ(found.FolderShown, c.Folder);
    EXPECT_EQ(found.Folder, ExtendedLengthPath(c.Folder));
    ASSERT_EQ(found.Files.size(), std::size(kProductFiles));
    EXPECT_EQ(found.Files[0].Path, ExtendedLengthPath(c.Folder) + L"Pavlar.exe");
  }
}

// The same with the real program: the product goes from the folder the link
// leads to, each library at its first attempt, and the relocated Program
// Files stays, with the link to it.
TEST(RemovalFolder, AProductUnderAProgramFilesReachedThroughALinkIsRemovedWhereItLies) {
  TTempFolder temp;
  const std::wstring relocated = temp / L"Relocated\\";
  ASSERT_TRUE(ForceDirectories(relocated));
  const TFolderLink programs(temp / L"Programs", relocated);
  ASSERT_TRUE(programs.Planted());
  const TProgramFilesAt programFiles(temp / L"Programs");
  TScopeExit clean([] { CleanProduct(); });
  InstallProduct();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(FileExists(relocated + L"Keepcase\\Pavlar.exe"));

  const std::wstring log = temp / L"run.log";
  EXPECT_EQ(RunAndWait(L"\"" + TestBinFolder() + L"uninstall.exe\" /quiet /log \"" + log + L"\""), 0u);
  ExpectProductGone();
  EXPECT_FALSE(DirectoryExists(relocated + kProductFolder));
  EXPECT_TRUE(DirectoryExists(relocated));
  EXPECT_NE(GetFileAttributesW((temp / L"Programs").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "the link stays";
  const std::string written = ReadTextFile(log);
  for (const char* line : {"Keepcase\\libeay32.dll: deleted, attempts: 1", "Keepcase\\ssleay32.dll: deleted, attempts: 1"})
    EXPECT_NE(written.find(line), std::string::npos) << line;
}
