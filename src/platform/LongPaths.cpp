#include "LongPaths.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kObjectManagerPrefix = L"\\??\\";

bool StartsWith(std::wstring_view aText, std::wstring_view aPrefix) {
  return aText.size() >= aPrefix.size() && aText.substr(0, aPrefix.size()) == aPrefix;
}

bool IsDelimiter(wchar_t aChar) { return aChar == L'\\' || aChar == L'/'; }

bool SameLetters(std::wstring_view aText, std::wstring_view aUpper) {
  if (aText.size() != aUpper.size()) return false;
  for (size_t i = 0; i < aText.size(); ++i)
    if (towupper(aText[i]) != aUpper[i]) return false;
  return true;
}

// "\\.\" or "\\?\" with either delimiter anywhere: a path into the system's
// device namespace, which the system settles ("/", ".", "..") unless it is
// the exact "\\?\".
bool IsDevicePath(std::wstring_view aPath) {
  return aPath.size() >= 4 && IsDelimiter(aPath[0]) && IsDelimiter(aPath[1]) && (aPath[2] == L'.' || aPath[2] == L'?') &&
         IsDelimiter(aPath[3]);
}

bool IsDriveAbsolute(std::wstring_view aPath) {
  return aPath.size() >= 3 && iswalpha(aPath[0]) && aPath[1] == L':' && IsDelimiter(aPath[2]);
}

// The system's full path for a path that only says where to start ("." for
// the current folder, "C:" for drive C's, "\" for the current drive's root).
std::wstring SystemFullPath(const wchar_t* aStart) {
  DWORD needed = GetFullPathNameW(aStart, 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetFullPathNameW(aStart, needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  return std::wstring(buffer.data(), length);
}

// The names of a path that have been written, "/" read as "\", in order; an
// empty name (a doubled delimiter) is dropped.
std::vector<std::wstring_view> Names(std::wstring_view aPath) {
  std::vector<std::wstring_view> names;
  size_t start = 0;
  for (size_t i = 0; i <= aPath.size(); ++i) {
    if (i < aPath.size() && !IsDelimiter(aPath[i])) continue;
    if (i > start) names.push_back(aPath.substr(start, i - start));
    start = i + 1;
  }
  return names;
}

// The root (kept whole) and the names under it, "." dropped and ".." taking
// off the name before it but never the root; every other name stays as
// written, trailing dots and spaces included. A trailing delimiter stays.
std::wstring Settled(std::wstring aRoot, std::wstring_view aRest) {
  std::vector<std::wstring_view> names;
  for (std::wstring_view name : Names(aRest)) {
    if (name == L".") continue;
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  for (std::wstring_view name : names) (aRoot += L'\\') += name;
  if (!aRest.empty() && IsDelimiter(aRest.back()) && aRoot.back() != L'\\') aRoot += L'\\';
  return aRoot;
}

// The device a file name means, whatever follows it after a dot and
// however many spaces end it: "NUL", "con.txt" and "com1 " in any folder name
// the system's devices. Empty for any other name.
std::wstring_view DeviceName(std::wstring_view aName) {
  aName = aName.substr(0, aName.find(L'.'));
  while (!aName.empty() && aName.back() == L' ') aName.remove_suffix(1);
  for (std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (SameLetters(aName, device)) return aName;
  const bool numbered = aName.size() == 4 && aName[3] >= L'1' && aName[3] <= L'9' &&
                        (SameLetters(aName.substr(0, 3), L"COM") || SameLetters(aName.substr(0, 3), L"LPT"));
  return numbered ? aName : std::wstring_view();
}

// aPath made full: a drive-relative, rooted or relative start is completed
// from where the system says the process stands. Empty when it cannot say.
std::wstring FullOrdinaryPath(std::wstring_view aPath) {
  if (IsDriveAbsolute(aPath) || (aPath.size() >= 2 && IsDelimiter(aPath[0]) && IsDelimiter(aPath[1])))
    return std::wstring(aPath);
  std::wstring base, rest;
  if (aPath.size() >= 2 && aPath[1] == L':') {  // "C:x": from drive C's current folder
    base = SystemFullPath(std::wstring(aPath.substr(0, 2)).c_str());
    rest = aPath.substr(2);
  } else if (IsDelimiter(aPath[0])) {  // "\x": from the current drive's root
    base = SystemFullPath(L"\\");
    rest = aPath.substr(1);
  } else {
    base = SystemFullPath(L".");
    rest = aPath;
  }
  if (base.empty()) return {};
  if (!IsDelimiter(base.back())) base += L'\\';
  return base + rest;
}

// A device path with its delimiters and dots settled: "\\.\C:\x", "//?/C:/x";
// the device (here "C:") is the root.
std::wstring SettledDevicePath(std::wstring_view aPath) {
  const std::wstring_view rest = aPath.substr(4);
  const size_t device = std::min(rest.find_first_of(L"\\/"), rest.size());
  std::wstring root = L"\\\\" + std::wstring(1, aPath[2]) + L"\\" + std::wstring(rest.substr(0, device));
  return Settled(std::move(root), rest.substr(device));
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view aPath) {
  if (aPath.empty() || StartsWith(aPath, kExtendedPrefix)) return std::wstring(aPath);
  // The object manager's own prefix: the rest goes to the system as it stands,
  // just as after "\\?\".
  if (StartsWith(aPath, kObjectManagerPrefix))
    return std::wstring(kExtendedPrefix) + std::wstring(aPath.substr(kObjectManagerPrefix.size()));
  if (IsDevicePath(aPath)) return SettledDevicePath(aPath);
  const std::wstring full = FullOrdinaryPath(aPath);
  if (full.empty()) return std::wstring(aPath);
  if (IsDevicePath(full)) return SettledDevicePath(full);  // the current folder in that form
  const std::vector<std::wstring_view> names = Names(full);
  if (IsDelimiter(full[0])) {  // "\\server\share\..."
    if (names.size() < 2) return std::wstring(aPath);  // no share: nothing a file can lie in
    const size_t shareEnd = static_cast<size_t>(names[1].data() - full.data()) + names[1].size();
    return Settled(std::wstring(kExtendedUncPrefix) + std::wstring(names[0]) + L"\\" + std::wstring(names[1]),
                   std::wstring_view(full).substr(shareEnd));
  }
  // A device name means the device in whichever folder it is written.
  if (!IsDelimiter(full.back()) && names.size() > 1)
    if (std::wstring_view device = DeviceName(names.back()); !device.empty()) return L"\\\\.\\" + std::wstring(device);
  std::wstring settled = Settled(std::wstring(kExtendedPrefix) + full.substr(0, 2), std::wstring_view(full).substr(2));
  // "\\?\C:" alone names the volume's device, not its root folder: a path
  // that settles to the drive itself ("C:\x\..", "C:\.") keeps the root's "\".
  if (settled.size() == kExtendedPrefix.size() + 2) settled += L'\\';
  return settled;
}

std::wstring OrdinaryPath(std::wstring_view aPath) {
  if (StartsWith(aPath, kExtendedUncPrefix)) return L"\\\\" + std::wstring(aPath.substr(kExtendedUncPrefix.size()));
  if (StartsWith(aPath, kExtendedPrefix)) return std::wstring(aPath.substr(kExtendedPrefix.size()));
  return std::wstring(aPath);
}
