/*
 * Checks the mapping from version record to kind and from kind to name with made-up records, so
 * one machine can cover every system in the table. Only the last test asks the real system, and
 * its answer depends on the environment the tests run in.
 */
#include <gtest/gtest.h>

#include "SysUtils.h"
#include "uModuleInfoImplWin.h"

namespace {

constexpr WORD kWorkstation = VER_NT_WORKSTATION;
constexpr WORD kServer = VER_NT_SERVER;
// Listed beside the plain server because the two are different product types that must both lead
// to the server kinds.
constexpr WORD kDomainController = VER_NT_DOMAIN_CONTROLLER;

// Each row goes through both steps, version to kind and kind to name, so a name moved within the
// table fails here even when the kind is right.
TEST(OSKind, EachReportedVersionGetsItsKindAndName) {
  struct TCase {
    DWORD Platform, Major, Minor;
    WORD ProductType;
    int ServerR2;
    TOSKind Kind;
    const wchar_t* Name;
  };
  // Some rows show what is ignored: NT 4 with minor 7 is still kind 5, and the 9x rows have
  // product type 0. Others sit just outside a known range, such as 5.3, 6.4, 10.1 and 11.0, and
  // must come out as unknown rather than as the nearest system.
  const TCase cases[] = {
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, 0, 2, L"Windows 95"},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, 0, 3, L"Windows 98"},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0, 0, 4, L"Windows ME"},
      {VER_PLATFORM_WIN32_NT, 4, 0, kWorkstation, 0, 5, L"Windows NT4.0"},
      {VER_PLATFORM_WIN32_NT, 4, 7, kServer, 0, 5, L"Windows NT4.0"},
      {VER_PLATFORM_WIN32_NT, 5, 0, kWorkstation, 0, 6, L"Windows 2000"},
      {VER_PLATFORM_WIN32_NT, 5, 1, kWorkstation, 0, 7, L"Windows XP"},
      {VER_PLATFORM_WIN32_NT, 6, 0, kWorkstation, 0, 8, L"Windows Vista"},
      {VER_PLATFORM_WIN32_NT, 6, 1, kWorkstation, 0, 9, L"Windows 7"},
      {VER_PLATFORM_WIN32_NT, 6, 0, kServer, 0, 10, L"Windows Server 2008"},
      {VER_PLATFORM_WIN32_NT, 6, 1, kDomainController, 0, 11, L"Windows Server 2008 R2"},
      {VER_PLATFORM_WIN32_NT, 5, 2, kServer, 0, 12, L"Windows 2003 Server"},
      {VER_PLATFORM_WIN32_NT, 5, 2, kServer, 1, 13, L"Windows Server 2003 R2"},
      {VER_PLATFORM_WIN32_NT, 6, 2, kWorkstation, 0, 14, L"Windows 8"},
      {VER_PLATFORM_WIN32_NT, 6, 2, kServer, 0, 15, L"Windows Server 2012"},
      {VER_PLATFORM_WIN32_NT, 6, 3, kWorkstation, 0, 16, L"Windows 8.1"},
      {VER_PLATFORM_WIN32_NT, 6, 3, kServer, 0, 17, L"Windows Server 2012R2"},
      {VER_PLATFORM_WIN32_NT, 10, 0, kWorkstation, 0, 18, L"Windows 10"},
      {VER_PLATFORM_WIN32_NT, 10, 0, kServer, 0, 19, L"Windows Server 2016"},
      // Server 2019 and 2022 report 10.0 as well.
      {VER_PLATFORM_WIN32_NT, 10, 0, kDomainController, 0, 19, L"Windows Server 2016"},
      // Versions the table does not hold, and a failed query's zeroed record.
      {VER_PLATFORM_WIN32_WINDOWS, 4, 5, 0, 0, 1, L"Неизвестно"},
      {VER_PLATFORM_WIN32_NT, 3, 51, kWorkstation, 0, 1, L"Неизвестно"},
      {VER_PLATFORM_WIN32_NT, 5, 3, kWorkstation, 0, 1, L"Неизвестно"},
      {VER_PLATFORM_WIN32_NT, 6, 4, kWorkstation, 0, 1, L"Неизвестно"},
      {VER_PLATFORM_WIN32_NT, 10, 1, kWorkstation, 0, 1, L"Неизвестно"},
      {VER_PLATFORM_WIN32_NT, 11, 0, kWorkstation, 0, 1, L"Неизвестно"},
      {VER_PLATFORM_WIN32s, 3, 10, 0, 0, 1, L"Неизвестно"},
      {0, 0, 0, 0, 0, 1, L"Неизвестно"},
  };
  for (const TCase& c : cases) {
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    version.dwPlatformId = c.Platform;
    version.dwMajorVersion = c.Major;
    version.dwMinorVersion = c.Minor;
    version.wProductType = c.ProductType;
    // Many rows share one loop, so a failure message needs the version to show which one broke.
    SCOPED_TRACE(testing::Message() << c.Platform << " " << c.Major << "." << c.Minor << " type " << c.ProductType);
    TOSKind kind = OSKindOfVersion(version, c.ServerR2);
    EXPECT_EQ(kind, c.Kind);
    EXPECT_EQ(OSKindName(kind), c.Name);
  }
}

// The high bit is masked off before the lookup: 128 becomes 0, Linux, and 146 becomes 18, Windows
// 10. 255 becomes 127, which is past the table, and 20 is the first code beyond its end.
TEST(OSKind, NamesUseTheLowSevenBitsOnly) {
  struct TCase {
    TOSKind Kind;
    const wchar_t* Name;
  };
  const TCase cases[] = {
      {0, L"Linux"},        {128, L"Linux"},       {1, L"Неизвестно"},  {20, L"Неизвестно"},
      {127, L"Неизвестно"}, {255, L"Неизвестно"}, {146, L"Windows 10"},
  };
  // The cast prints the kind as a number; a uint8_t would be streamed as a character.
  for (const TCase& c : cases) EXPECT_EQ(OSKindName(c.Kind), c.Name) << static_cast<int>(c.Kind);
}

TEST(OSKind, ThePrefixReportsWindowsSeven) {
  // The test prefix keeps Wine's default version, Windows 7 as a workstation.
  EXPECT_EQ(OSKindName(GetOSKind()), L"Windows 7");
}

}  // namespace
