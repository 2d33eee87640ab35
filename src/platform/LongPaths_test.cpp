#include "LongPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "ScopeExit.h"
#include "SysUtils.h"
#include "TestSupport.h"

TEST(LongPaths, TheLongFormNamesWhatThePathNames) {
  // The current folder is set, so that relative starts have a known answer.
  wchar_t saved[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  TScopeExit restore([&] { SetCurrentDirectoryW(saved); });
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows\\system32"));
  struct TCase {
    std::wstring Path;
    std::wstring Extended;
  };
  const TCase cases[] = {
      {L"C:\\Program Files\\Keepcase\\", L"\\\\?\\C:\\Program Files\\Keepcase\\"},
      {L"C:\\", L"\\\\?\\C:\\"},
      // Settled first, since the long form settles nothing.
      {L"C:\\a\\b\\..\\.\\c/d", L"\\\\?\\C:\\a\\c\\d"},
      {L"C:/a//b/", L"\\\\?\\C:\\a\\b\\"},
      {L"C:\\a\\..\\..\\b", L"\\\\?\\C:\\b"},  // never above the root
      // A path that settles to the drive is its root folder, never the volume's device.
      {L"C:\\x\\..", L"\\\\?\\C:\\"},
      {L"C:\\.", L"\\\\?\\C:\\"},
      {L"C:\\a\\..\\..", L"\\\\?\\C:\\"},
      {L"relative\\x.txt", L"\\\\?\\C:\\windows\\system32\\relative\\x.txt"},
      {L"..\\up", L"\\\\?\\C:\\windows\\up"},
      {L"\\rooted", L"\\\\?\\C:\\rooted"},
      {L"C:drive-relative", L"\\\\?\\C:\\windows\\system32\\drive-relative"},
      // Network paths.
      {L"\\\\server\\share\\dir\\", L"\\\\?\\UNC\\server\\share\\dir\\"},
      {L"//server/share/a/../b", L"\\\\?\\UNC\\server\\share\\b"},
      {L"\\\\server\\share\\..\\x", L"\\\\?\\UNC\\server\\share\\x"},
      // Names keep their trailing dots and spaces, in folders as at the end.
      {L"C:\\a.\\b", L"\\\\?\\C:\\a.\\b"},
      {L"C:\\a \\b.", L"\\\\?\\C:\\a \\b."},
      {L"C:\\x\\...\\y", L"\\\\?\\C:\\x\\...\\y"},
      // Already in a prefixed form.
      {L"\\\\?\\C:\\kept.\\as is ", L"\\\\?\\C:\\kept.\\as is "},
      {L"\\\\?\\C:\\a\\..\\b", L"\\\\?\\C:\\a\\..\\b"},  // taken as it stands
      {L"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {L"\\??\\C:\\x", L"\\\\?\\C:\\x"},
      {L"//?/C:/a/./b", L"\\\\?\\C:\\a\\b"},
      {L"//./C:/x/../y", L"\\\\.\\C:\\y"},
      {L"\\\\.\\PhysicalDrive0", L"\\\\.\\PhysicalDrive0"},
      // Device names mean the device wherever they are written.
      {L"C:\\x\\NUL", L"\\\\.\\NUL"},
      {L"con.txt", L"\\\\.\\con"},
      {L"com1", L"\\\\.\\com1"},
      {L"C:\\x\\LPT9.log", L"\\\\.\\LPT9"},
      {L"C:\\x\\aux .txt", L"\\\\.\\aux"},
      {L"C:\\x\\NULL", L"\\\\?\\C:\\x\\NULL"},
      {L"C:\\x\\com10", L"\\\\?\\C:\\x\\com10"},
      {L"C:\\x\\lpt0", L"\\\\?\\C:\\x\\lpt0"},
      {L"C:\\x\\console.txt", L"\\\\?\\C:\\x\\console.txt"},
      {L"C:\\nul\\x", L"\\\\?\\C:\\nul\\x"},
      {L"", L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Path));
    EXPECT_EQ(ExtendedLengthPath(c.Path), c.Extended);
  }
  // Standing in a drive's root, the current folder is that root.
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
  for (const wchar_t* start : {L".", L"..", L".\\", L"C:"}) {
    SCOPED_TRACE(ToNarrow(start));
    EXPECT_EQ(ExtendedLengthPath(start), L"\\\\?\\C:\\");
  }
}

TEST(LongPaths, AFolderNamedWithATrailingDotIsReachedThroughItsOrdinaryPath) {
  // "a." and "a" side by side, each with a file of its own: the long form of
  // "...\a.\b.txt" must open the first, where the system's own settling of the
  // ordinary path reaches the second.
  TTempFolder folder;
  const std::wstring dotted = ExtendedLengthPath(folder.Path()) + L"a.";
  ASSERT_TRUE(CreateDirectoryW(dotted.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((folder / L"a").c_str(), nullptr));
  WriteTextFile(dotted + L"\\b.txt", "dotted");
  WriteTextFile(folder / L"a\\b.txt", "plain");
  const std::wstring ordinary = folder / L"a.\\b.txt";
  EXPECT_EQ(ReadTextFile(ExtendedLengthPath(ordinary)), "dotted");
  EXPECT_EQ(OrdinaryPath(ExtendedLengthPath(ordinary)), ordinary);
}

TEST(LongPaths, TheOrdinaryFormDropsThePrefix) {
  EXPECT_EQ(OrdinaryPath(L"\\\\?\\C:\\a\\b."), L"C:\\a\\b.");
  EXPECT_EQ(OrdinaryPath(L"\\\\?\\UNC\\server\\share\\x"), L"\\\\server\\share\\x");
  EXPECT_EQ(OrdinaryPath(L"C:\\plain"), L"C:\\plain");
  EXPECT_EQ(OrdinaryPath(ExtendedLengthPath(L"C:\\Windows\\")), L"C:\\Windows\\");
}
