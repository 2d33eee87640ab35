#include "LongPaths.h"

#include <windows.h>

#include <vector>

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool StartsWith(std::wstring_view aText, std::wstring_view aPrefix) {
  return aText.size() >= aPrefix.size() && aText.substr(0, aPrefix.size()) == aPrefix;
}

// The full path the system makes of aPath; aPath itself when it cannot.
std::wstring FullPath(const std::wstring& aPath) {
  DWORD needed = GetFullPathNameW(aPath.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return aPath;
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetFullPathNameW(aPath.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return aPath;
  return std::wstring(buffer.data(), length);
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view aPath) {
  if (aPath.empty() || StartsWith(aPath, kExtendedPrefix) || StartsWith(aPath, kDevicePrefix))
    return std::wstring(aPath);
  std::wstring full = FullPath(std::wstring(aPath));
  if (StartsWith(full, L"\\\\")) return std::wstring(kExtendedUncPrefix) + full.substr(2);
  return std::wstring(kExtendedPrefix) + full;
}

std::wstring OrdinaryPath(std::wstring_view aPath) {
  if (StartsWith(aPath, kExtendedUncPrefix)) return L"\\\\" + std::wstring(aPath.substr(kExtendedUncPrefix.size()));
  if (StartsWith(aPath, kExtendedPrefix)) return std::wstring(aPath.substr(kExtendedPrefix.size()));
  return std::wstring(aPath);
}
