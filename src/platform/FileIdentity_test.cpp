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
