/*
 * Sets up the demo product for tests, takes it away again and reports what is left in the service
 * list, the registry, the Program Files folder and the list of deletions pending for the restart.
 * That pending list covers the whole machine, so the helpers filter it by path and touch or report
 * only entries of the product or of a private folder. Folders found on disk and pending paths go
 * through the same name check, so both views agree on what a private folder is.
 */
#include "common/ProductFixture_test.h"

#include <gtest/gtest.h>

#include <cwctype>

#include "Handles.h"
#include "MachineView.h"
#include "common/ProductConstants.h"
#include "ProgramPaths.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"

namespace {

std::wstring ProgramFilesFolder() { return GetSpecialFolder(CSIDL_PROGRAM_FILES_OF_PROGRAM); }

// Exactly 49 characters: the 17 of the prefix, matched case-sensitively, then 32 hexadecimal
// digits in either case.
bool IsPrivateFolderName(const std::wstring& aName) {
  const std::wstring prefix = L"Keepcase-removal-";
  if (aName.size() != prefix.size() + 32 || aName.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < aName.size(); ++i)
    if (!std::iswxdigit(aName[i])) return false;
  return true;
}

bool IsPrivatePath(const std::wstring& aPath) {
  const std::wstring parent = ProgramFilesFolder();
  // The length test keeps Program Files itself out, and keeps substr from throwing on a path
  // shorter than the parent.
  if (!PathIsInFolder(aPath, parent) || aPath.size() <= parent.size()) return false;
  const std::wstring rest = aPath.substr(parent.size());
  // Only the first name below Program Files is judged. Without a further "\" find gives npos and
  // the whole rest is taken, so the folder itself counts as well as its contents.
  return IsPrivateFolderName(rest.substr(0, rest.find(L'\\')));
}

}  // namespace

namespace {

// Gives the key an empty access list (nobody may do anything) or none at all
// (everybody may do everything).
LSTATUS SetAccessList(HKEY aKey, bool aNobody) {
  SECURITY_DESCRIPTOR descriptor;
  ACL empty;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  InitializeAcl(&empty, sizeof(empty), ACL_REVISION);
  // The list is marked present in both cases; the pointer makes the difference. An empty list
  // grants nothing, a null one switches the access check off.
  SetSecurityDescriptorDacl(&descriptor, TRUE, aNobody ? &empty : nullptr, FALSE);
  return RegSetKeySecurity(aKey, DACL_SECURITY_INFORMATION, &descriptor);
}

}  // namespace

LSTATUS LockProductKey() {
  TOwnedKey key;
  LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, WRITE_DAC | KEY_PROGRAM_VIEW, key.Put());
  return status == ERROR_SUCCESS ? SetAccessList(key.Get(), true) : status;
}

// Works in two steps because a locked key refuses the deletion: first its access list is opened
// up, then it is deleted through its parent. A missing key is no failure, so this can run on a
// clean machine.
void DeleteProductKey(const wchar_t* aName) {
  {
    TOwnedKey key;  // its owner may always change the access list
    const std::wstring path = std::wstring(kUninstallParentKey) + L"\\" + aName;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC | KEY_PROGRAM_VIEW, key.Put()) == ERROR_SUCCESS)
      SetAccessList(key.Get(), false);
  }
  TOwnedKey parent;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallParentKey, 0, KEY_ALL_ACCESS | KEY_PROGRAM_VIEW, parent.Put()) ==
      ERROR_SUCCESS)
    RegDeleteTreeW(parent.Get(), aName);
}

void WriteProgramViewValue(const std::wstring& aKey, const wchar_t* aName, const wchar_t* aValue) {
  TOwnedKey key;
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, aKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_PROGRAM_VIEW, nullptr,
                            key.Put(), nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminating null: "1.0" gives (3 + 1) * 2 = 8.
  RegSetValueExW(key.Get(), aName, 0, REG_SZ, reinterpret_cast<const BYTE*>(aValue),
                 static_cast<DWORD>((wcslen(aValue) + 1) * sizeof(wchar_t)));
}

void InstallProduct(const std::wstring& aArguments) {
  ASSERT_EQ(RunAndWait(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" install " + aArguments), 0u);
  ASSERT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));
  ASSERT_TRUE(ProductKeyExists());
}

void CleanProduct() {
  // Services go before the folder, since the file of a running program cannot be deleted.
  RemoveService(kMainServiceName);
  RemoveService(kSentinelServiceName);
  RemovePrivateFolders();
  RemoveTree(ProductFolder());
  DeleteProductKey();
  ForgetPendingDeletions([](const std::wstring& aPath) { return PathIsInFolder(aPath, ProductFolder()); });
}

void ExpectProductGone() {
  // The exact error is compared, so a service that merely refuses to be opened does not pass as
  // removed.
  EXPECT_EQ(OpenServiceError(kMainServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_EQ(OpenServiceError(kSentinelServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_FALSE(DirectoryExists(ProductFolder()));
  EXPECT_FALSE(ProductKeyExists());
}

std::vector<std::wstring> ProductDeletionsPending() {
  std::vector<std::wstring> product;
  for (const std::wstring& path : PendingDeletions())
    if (PathIsInFolder(path, ProductFolder())) product.push_back(path);
  return product;
}

std::vector<std::wstring> PrivateFolders() {
  std::vector<std::wstring> folders;
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((ProgramFilesFolder() + L"Keepcase-removal-*").c_str(), &data));
  if (!find) return folders;
  do {
    // The wildcard also lets through names such as "Keepcase-removal-old", and plain files; both
    // are dropped here.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPrivateFolderName(data.cFileName))
      folders.push_back(ProgramFilesFolder() + data.cFileName);
  } while (FindNextFileW(find.Get(), &data));
  return folders;
}

std::vector<std::wstring> PrivateFolderDeletionsPending() {
  std::vector<std::wstring> pending;
  for (const std::wstring& path : PendingDeletions())
    if (IsPrivatePath(path)) pending.push_back(path);
  return pending;
}

void RemovePrivateFolders() {
  for (const std::wstring& folder : PrivateFolders()) {
    // The program moved into it may still be ending.
    EXPECT_TRUE(WaitUntil([&] {
      // Deletion is tried again on each round, and the folder's absence decides, not RemoveTree's
      // result.
      RemoveTree(folder);
      return !DirectoryExists(folder);
    })) << "the private folder " << ToNarrow(folder) << " stays";
  }
  ForgetPendingDeletions(IsPrivatePath);
}

std::wstring CopyProgramWithEnglish(const std::wstring& aFolder, const std::wstring& aProgram) {
  const std::wstring program = aFolder + aProgram;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. aFolder
  // must already exist, as CopyFileW creates no folders.
  EXPECT_TRUE(CopyFileW((TestBinFolder() + aProgram).c_str(), program.c_str(), FALSE));
  // The language folder bears the program's name without its extension.
  const std::wstring languages = aFolder + ChangeFileExt(aProgram, L"") + L"\\";
  EXPECT_TRUE(ForceDirectories(languages));
  EXPECT_TRUE(CopyFileW((TestBinFolder() + L"lang\\English.txt").c_str(), (languages + L"English.txt").c_str(), FALSE));
  return program;
}

std::wstring UsageTextFor(const std::wstring& aVersion) {
  const std::wstring name = aVersion.empty() ? rs_setup_ApplicationTitle.str()
                                             : rs_setup_ApplicationTitle.str() + L" " + aVersion;
  return name + L"\r\n\r\n" + rs_setup_UninstallUsage.str();
}

void ExpectHeldProductFolderScheduled(DWORD aExitCode) {
  const std::wstring folder = ExcludeTrailingPathDelimiter(ProductFolder());
  // Looks in the parent's listing, because a held folder already marked for deletion can no longer
  // be opened though its name remains.
  EXPECT_TRUE(FolderLists(ExtractFilePath(folder), L"Keepcase")) << "the name stays while its holder holds it";
  EXPECT_EQ(aExitCode, 3010u);
  // The whole list is compared: a file still scheduled inside the folder, or a second entry for
  // the folder, fails too.
  EXPECT_EQ(ProductDeletionsPending(), std::vector<std::wstring>{folder});
}
