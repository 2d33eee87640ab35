/*
 * Turns a Windows version record into a small kind number and that number into a display name. The
 * platform id picks the 9x or the NT rules, which then go by major and minor version, product type
 * and the R2 metric. Whatever matches no rule becomes okUnknown.
 */
#include "uModuleInfoImplWin.h"

namespace {

// The position is the kind, so the order is fixed: the numbers returned below index this table. A
// new name goes at the end.
constexpr const wchar_t* kOSKindNames[] = {
    L"Linux",                   // 0
    L"Неизвестно",              // 1
    L"Windows 95",              // 2
    L"Windows 98",              // 3
    L"Windows ME",              // 4
    L"Windows NT4.0",           // 5
    L"Windows 2000",            // 6
    L"Windows XP",              // 7
    L"Windows Vista",           // 8
    L"Windows 7",               // 9
    L"Windows Server 2008",     // 10
    L"Windows Server 2008 R2",  // 11
    L"Windows 2003 Server",     // 12
    L"Windows Server 2003 R2",  // 13
    L"Windows 8",               // 14
    L"Windows Server 2012",     // 15
    L"Windows 8.1",             // 16
    L"Windows Server 2012R2",   // 17
    L"Windows 10",              // 18
    L"Windows Server 2016",     // 19
};

// Only the minor number decides; the major one is not looked at.
TOSKind Windows9xKind(DWORD aMinor) {
  switch (aMinor) {
    case 0: return 2;
    case 10: return 3;
    case 90: return 4;
    default: return okUnknown;
  }
}

TOSKind WindowsNTKind(const OSVERSIONINFOEXW& aVersion, int aServerR2) {
  // From Vista on the same version number is a workstation or a server.
  const bool workstation = aVersion.wProductType == VER_NT_WORKSTATION;
  // Domain controllers count as servers here, as anything but a workstation does.
  const auto pick = [workstation](TOSKind aWorkstation, TOSKind aServer) { return workstation ? aWorkstation : aServer; };
  switch (aVersion.dwMajorVersion) {
    case 4:
      return 5;
    case 5:
      switch (aVersion.dwMinorVersion) {
        case 0: return 6;
        case 1: return 7;
        // The one place the R2 metric matters: version 5.2 gives 13 when it is nonzero and 12
        // otherwise, whatever the product type.
        case 2: return aServerR2 != 0 ? 13 : 12;
        default: return okUnknown;
      }
    case 6:
      switch (aVersion.dwMinorVersion) {
        case 0: return pick(8, 10);
        case 1: return pick(9, 11);
        case 2: return pick(14, 15);
        case 3: return pick(16, 17);
        default: return okUnknown;
      }
    case 10:
      // Every 10.0 system, whatever its build, is one of these two.
      return aVersion.dwMinorVersion == 0 ? pick(18, 19) : okUnknown;
    default:
      return okUnknown;
  }
}

}  // namespace

TOSKind OSKindOfVersion(const OSVERSIONINFOEXW& aVersion, int aServerR2) {
  switch (aVersion.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS: return Windows9xKind(aVersion.dwMinorVersion);
    case VER_PLATFORM_WIN32_NT: return WindowsNTKind(aVersion, aServerR2);
    default: return okUnknown;
  }
}

TOSKind GetOSKind() {
  // A failed query leaves the record zeroed, which names no system: unknown.
  OSVERSIONINFOEXW version{};
  // The size tells the system that the extended record is passed; the product type is filled in
  // only for that one.
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
#pragma GCC diagnostic pop
  return OSKindOfVersion(version, GetSystemMetrics(SM_SERVERR2));
}

std::wstring OSKindName(TOSKind aKind) {
  const unsigned code = aKind & 0x7F;
  // Codes past the table, such as 20, fall back to the unknown name instead of reading beyond its
  // end.
  return code < std::size(kOSKindNames) ? kOSKindNames[code] : kOSKindNames[okUnknown];
}
