// Which Windows this is: the detection from the version the system reports,
// and the fixed display names of the systems the library knows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// A detected operating system, 0 to 19 (see OSKindName); 1 when unknown.
using TOSKind = uint8_t;

inline constexpr TOSKind okLinux = 0;
inline constexpr TOSKind okUnknown = 1;

// The running system's kind, from the version it reports to this program.
TOSKind GetOSKind();
// The kind for a version record and the SM_SERVERR2 metric (which tells the
// two 2003 servers apart). Kept apart from GetOSKind so that every system can
// be named without running on it.
TOSKind OSKindOfVersion(const OSVERSIONINFOEXW& aVersion, int aServerR2);
// The display name of a kind; only its low 7 bits count, and any code above
// the known ones is "Неизвестно". Fixed texts, not translated.
std::wstring OSKindName(TOSKind aKind);
