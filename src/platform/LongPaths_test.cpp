#include "LongPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "SysUtils.h"

TEST(LongPaths, TheLongFormIsTheFullPathWithItsPrefix) {
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  const std::wstring here = IncludeTrailingPathDelimiter(current);
  struct TCase {
    std::wstring Path;
    std::wstring Extended;
  };
  const TCase cases[] = {
      {L"C:\\Program Files\\Keepcase\\", L"\\\\?\\C:\\Program Files\\Keepcase\\"},
      {L"C:\\a\\b\\..\\.\\c/d", L"\\\\?\\C:\\a\\c\\d"},  // settled first: the long form settles nothing
      {L"relative\\x.txt", L"\\\\?\\" + here + L"relative\\x.txt"},
      {L"\\\\server\\share\\dir\\", L"\\\\?\\UNC\\server\\share\\dir\\"},
      {L"\\\\?\\C:\\kept.\\as is ", L"\\\\?\\C:\\kept.\\as is "},
      {L"\\\\.\\PhysicalDrive0", L"\\\\.\\PhysicalDrive0"},
      {L"", L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Path));
    EXPECT_EQ(ExtendedLengthPath(c.Path), c.Extended);
  }
}

TEST(LongPaths, TheOrdinaryFormDropsThePrefix) {
  EXPECT_EQ(OrdinaryPath(L"\\\\?\\C:\\a\\b."), L"C:\\a\\b.");
  EXPECT_EQ(OrdinaryPath(L"\\\\?\\UNC\\server\\share\\x"), L"\\\\server\\share\\x");
  EXPECT_EQ(OrdinaryPath(L"C:\\plain"), L"C:\\plain");
  EXPECT_EQ(OrdinaryPath(ExtendedLengthPath(L"C:\\Windows\\")), L"C:\\Windows\\");
}
