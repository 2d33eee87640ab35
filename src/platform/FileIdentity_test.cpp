#include <gtest/gtest.h>

#include "FileIdentity.h"
#include "Handles.h"
#include "LongPaths.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

TOwnedKernelHandle OpenFolder(const std::wstring& aPath) {
  return TOwnedKernelHandle(CreateFileW(aPath.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

// One folder, "Product", with a folder below it, a folder beside it whose
// name differs by a trailing dot alone, and a link elsewhere that leads into
// it: each spelling opened, then asked whether it is the folder or lies below it.
TEST(FileIdentity, WhatWasOpenedIsTheFolderOrBelowItWhateverSpellingLedThere) {
  TTempFolder temp;
  const std::wstring product = temp / L"Product";
  ASSERT_TRUE(ForceDirectories(product + L"\\Data\\Deep"));
  const std::wstring withDot = ExtendedLengthPath(temp / L"Product.");
  ASSERT_TRUE(CreateDirectoryW(withDot.c_str(), nullptr));
  ASSERT_TRUE(ForceDirectories(temp / L"Elsewhere"));
  TFolderLink link(temp / L"Elsewhere\\into-the-product", product + L"\\Data");
  ASSERT_TRUE(link.Planted());
  wchar_t shortForm[MAX_PATH + 1] = {};
  const bool hasShort = GetShortPathNameW(product.c_str(), shortForm, MAX_PATH + 1) != 0;
  std::wstring lowerCase = product;
  CharLowerBuffW(lowerCase.data(), static_cast<DWORD>(lowerCase.size()));

  const std::optional<TFileIdentity> identity = IdentityOfPath(product);
  ASSERT_TRUE(identity);
  struct TCase {
    const char* Name;
    std::wstring Path;
    bool Same;     // the product folder itself
    bool AtOrBelow;
  };
  const TCase cases[] = {
      {"its own path", product, true, true},
      {"a trailing dot the system drops", product + L".", true, true},
      {"another letter case", lowerCase, true, true},
      {"the extended-length form", ExtendedLengthPath(product), true, true},
      {"its short form", hasShort ? std::wstring(shortForm) : product, true, true},
      {"a folder two levels below", product + L"\\Data\\Deep", false, true},
      {"through a link from elsewhere", temp / L"Elsewhere\\into-the-product\\Deep", false, true},
      {"the folder whose name ends in a dot", withDot, false, false},
      {"the folder above it", temp.Path(), false, false},
      {"a folder beside it", temp / L"Elsewhere", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOwnedKernelHandle opened = OpenFolder(c.Path);
    ASSERT_TRUE(opened) << ToNarrow(c.Path) << ": " << GetLastError();
    EXPECT_EQ(IdentityOf(opened.Get()) == *identity, c.Same);
    EXPECT_EQ(IsAtOrBelow(opened.Get(), *identity), c.AtOrBelow);
  }
}

// Systems and file systems without 128-bit ids give the identity from the
// 64-bit index, with the volume's serial in 32 bits where the 128-bit form
// has 64: the two forms of one object are the same identity.
TEST(FileIdentity, BothFormsOfTheIdentityOfOneObjectAreEqual) {
  TTempFolder temp;
  WriteTextFile(temp / L"file.txt", "x");
  for (const std::wstring& path : {temp.Path(), temp / L"file.txt"}) {
    SCOPED_TRACE(ToNarrow(path));
    TOwnedKernelHandle opened = OpenFolder(path);
    ASSERT_TRUE(opened);
    const std::optional<TFileIdentity> full = IdentityOf(opened.Get()), index = IndexIdentityOf(opened.Get());
    ASSERT_TRUE(full && index);
    EXPECT_EQ(full->Volume, index->Volume);
    EXPECT_TRUE(*full == *index);
    BY_HANDLE_FILE_INFORMATION information{};
    ASSERT_TRUE(GetFileInformationByHandle(opened.Get(), &information));
    EXPECT_EQ(full->Volume, information.dwVolumeSerialNumber);
  }
}
