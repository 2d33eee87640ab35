// Paths in the extended-length form "\\?\". The system takes such a path as it
// stands, without trimming or shortening it, so it reaches what the ordinary
// form cannot: names that end in a dot or a space, and paths longer than
// MAX_PATH characters. Files of that kind turn up in folders that other
// programs (or other systems, over a share) have written.
#pragma once

#include <string>
#include <string_view>

// The "\\?\" form of aPath. Since the system settles nothing in that form, the
// path is first made full the ordinary way ("." and ".." segments, "/"
// delimiters, a relative or drive-relative start); a network path becomes
// "\\?\UNC\server\share\...". A path already in the "\\?\" or "\\.\" form is
// returned as it is, and so is an empty one. A trailing "\" stays.
//
// The ordinary resolution drops trailing dots and spaces of the last name, so
// a name of that kind is reached by appending it to a folder already in this
// form, never by passing it here.
std::wstring ExtendedLengthPath(std::wstring_view aPath);

// aPath as a user writes it: "\\?\C:\..." becomes "C:\...", "\\?\UNC\server\..."
// becomes "\\server\..."; any other path is returned as it is.
std::wstring OrdinaryPath(std::wstring_view aPath);
