// Paths in the extended-length form "\\?\". The system takes such a path as it
// stands, without trimming or shortening it, so it reaches what the ordinary
// form cannot: names that end in a dot or a space, and paths longer than
// MAX_PATH characters. Files of that kind turn up in folders that other
// programs (or other systems, over a share) have written.
#pragma once

#include <string>
#include <string_view>

// The "\\?\" form of aPath, naming what aPath names. Since the system settles
// nothing in that form, the path is first made full: "/" reads as "\", "." and
// ".." segments go, and a relative, rooted or drive-relative start is completed
// from the current folder. Every name stays as written, trailing dots and
// spaces included ("C:\a.\b" is "\\?\C:\a.\b"), which the system's own
// settling would drop. A network path becomes "\\?\UNC\server\share\...".
//
// A path already in the "\\?\" form, or empty, is returned as it is; the
// object manager's "\??\" takes the "\\?\" prefix instead. A device path
// ("\\.\", or "//?/" and "//./" with either delimiter) keeps its prefix and
// its device, and has the rest settled. A file name that the system reserves
// for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, whatever extension
// follows) means that device in any folder, so "C:\x\NUL" is "\\.\NUL". A
// trailing "\" stays.
std::wstring ExtendedLengthPath(std::wstring_view aPath);

// aPath as a user writes it: "\\?\C:\..." becomes "C:\...", "\\?\UNC\server\..."
// becomes "\\server\..."; any other path is returned as it is.
std::wstring OrdinaryPath(std::wstring_view aPath);
