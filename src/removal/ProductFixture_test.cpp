/*
 * Brings the machine to a known state around removal tests and reads back what a removal left
 * behind. Installing runs the demo program, while cleaning undoes services, helper copies, folder
 * and registry key directly. The checks ask the live system, including its list of deletions
 * pending for the restart. That list is also the sole way helper copies are found, so its entries
 * must outlast the search for them.
 */
#include "ProductFixture_test.h"

#include <gtest/gtest.h>

#include <cwctype>

#include "Handles.h"
#include "MachineView.h"
#include "ProductConstants.h"
#include "ProgramPaths.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

// Walks depth first and adds paths relative to aFolder, each folder with a trailing backslash
// ahead of its contents. aFolder must end in a backslash, since names are appended directly. A
// folder that cannot be listed adds nothing, so a missing one looks empty.
void CollectRemaining(const std::wstring& aFolder, const std::wstring& aRelative, std::vector<std::wstring>& aFound) {
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((aFolder + aRelative + L"*").c_str(), &data));
  if (!find) return;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      aFound.push_back(aRelative + name + L"\\");
      CollectRemaining(aFolder, aRelative + name + L"\\", aFound);
    } else {
      aFound.push_back(aRelative + name);
    }
  } while (FindNextFileW(find.Get(), &data));
}

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  return IncludeTrailingPathDelimiter(temp);
}

bool IsHelperFolderName(const std::wstring& aName) {
  const std::wstring prefix = L"Uninstall-";
  // The prefix has 10 characters, so only names of exactly 42 pass.
  if (aName.size() != prefix.size() + 32 || aName.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < aName.size(); ++i)
    if (!std::iswxdigit(aName[i])) return false;
  return true;
}

bool IsHelperPath(const std::wstring& aPath) {
  const std::wstring temp = TempFolder();
  // The length test turns away the temp folder itself, which has no name left to examine.
  if (!PathIsInFolder(aPath, temp) || aPath.size() <= temp.size()) return false;
  std::wstring rest = aPath.substr(temp.size());
  size_t delimiter = rest.find(L'\\');
  if (!IsHelperFolderName(rest.substr(0, delimiter))) return false;
  // Accepts the helper folder or the program directly in it; anything deeper, or a trailing
  // backslash, fails the comparison.
  return delimiter == std::wstring::npos || SameText(rest.substr(delimiter + 1), L"uninstall.exe");
}

}  // namespace

void DeleteProductKey() {
  TOwnedKey parent;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallParentKey, 0, KEY_ALL_ACCESS | KEY_PROGRAM_VIEW, parent.Put()) ==
      ERROR_SUCCESS)
    RegDeleteTreeW(parent.Get(), kProductKeyName);
}

std::vector<std::wstring> Remaining(const std::wstring& aFolder) {
  std::vector<std::wstring> found;
  CollectRemaining(aFolder, L"", found);
  return found;
}

void InstallProduct(const std::wstring& aArguments) {
  // A failed ASSERT leaves only this function, so the calling test runs on unless it checks for a
  // fatal failure.
  ASSERT_EQ(RunAndWait(L"\"" + TestBinFolder() + L"keepcase-demo.exe\" install " + aArguments), 0u);
  ASSERT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));
  ASSERT_TRUE(ProductKeyExists());
}

void CleanProduct() {
  RemoveService(kMainServiceName);
  RemoveService(kSentinelServiceName);
  RemoveHelperCopies();
  RemoveTree(ProductFolder());
  DeleteProductKey();
  // Entries left here would be counted by the next test and could delete a later installation at
  // the restart.
  ForgetPendingDeletions([](const std::wstring& aPath) { return PathIsInFolder(aPath, ProductFolder()); });
}

void ExpectProductGone() {
  // The exact error is compared so that another failure, such as denied access, does not pass as a
  // removed service.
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

std::vector<std::wstring> HelperCopiesPending() {
  std::vector<std::wstring> helpers;
  for (const std::wstring& path : PendingDeletions())
    if (IsHelperPath(path)) helpers.push_back(path);
  return helpers;
}

void RemoveHelperCopies() {
  for (const std::wstring& path : HelperCopiesPending()) {
    if (SameText(ExtractFileName(path), L"uninstall.exe")) {
      // A copy that still runs cannot be deleted yet.
      EXPECT_TRUE(WaitUntil([&] { return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }))
          << "the helper copy " << ToNarrow(path) << " did not end";
    } else {
      // Succeeds only on an empty folder, so the copy inside has to come earlier in the list.
      RemoveDirectoryW(path.c_str());
    }
  }
  ForgetPendingDeletions(IsHelperPath);
}

