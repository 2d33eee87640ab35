/*
 * Wraps Windows calls for error texts, paths, file checks, text conversion and the command line in
 * functions that return standard strings and vectors. Error codes flow through SysErrorMessage
 * into EOSError, whose message is built from a translatable template. The path helpers work on
 * text alone and build on one another, with ForceDirectories using them to climb to the first
 * existing folder. The default code page is the one piece of changeable state the functions here
 * share, apart from the translatable template.
 */
#include "SysUtils.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "Handles.h"

TResourceString SOSError{L"System Error.  Code: %d.\r\n%s%s"};

namespace {
// ToWide and ToNarrow do not consult this value; without an explicit code page they use UTF-8.
UINT GDefaultCodePage = CP_ACP;
}

std::wstring SysErrorMessage(DWORD aErrorCode) {
  wchar_t* buffer = nullptr;
  // IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are passed for
  // them. The width mask drops the message's own soft line breaks, and the loop below trims what
  // remains at the end.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                    FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                nullptr, aErrorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The system allocated the buffer, so it needs an owner that releases it once the text has been
  // copied. On failure the buffer stays null and length is 0, which gives an empty text.
  TOwnedLocalMemory owner(buffer);
  std::wstring text(buffer ? buffer : L"", length);
  while (!text.empty() && (text.back() <= L' ')) text.pop_back();
  return text;
}

Exception::Exception(std::wstring aMessage) { SetMessage(std::move(aMessage)); }

void Exception::SetMessage(std::wstring aMessage) {
  FMessage = std::move(aMessage);
  // The UTF-8 copy is made here because what() is noexcept and returns a pointer that has to stay
  // valid; both fields must change together.
  FWhat = ToNarrow(FMessage);
}

EOSError::EOSError(DWORD aErrorCode)
    : Exception(Format(SOSError.c_str(), {aErrorCode, SysErrorMessage(aErrorCode), L""})), FErrorCode(aErrorCode) {}

// The delegated constructor has already built the system's text, so Message() is complete when the
// prefix is put before it.
EOSError::EOSError(const std::wstring& aWhatFailed, DWORD aErrorCode) : EOSError(aErrorCode) {
  SetMessage(aWhatFailed + L"\r\n" + Message());
}

void RaiseLastOSError(DWORD aErrorCode) { throw EOSError(aErrorCode); }

std::wstring IncludeTrailingPathDelimiter(std::wstring_view aPath) {
  std::wstring result(aPath);
  if (result.empty() || result.back() != L'\\') result += L'\\';
  return result;
}

std::wstring ExcludeTrailingPathDelimiter(std::wstring_view aPath) {
  std::wstring result(aPath);
  // Removes one delimiter at most, so a path ending in two keeps the first.
  if (!result.empty() && result.back() == L'\\') result.pop_back();
  return result;
}

std::wstring ExtractFilePath(std::wstring_view aPath) {
  // The colon counts as a separator too: "C:a.txt" splits into "C:" here and "a.txt" in
  // ExtractFileName.
  size_t pos = aPath.find_last_of(L"\\:");
  return pos == std::wstring_view::npos ? std::wstring() : std::wstring(aPath.substr(0, pos + 1));
}

std::wstring ExtractFileName(std::wstring_view aPath) {
  size_t pos = aPath.find_last_of(L"\\:");
  return std::wstring(pos == std::wstring_view::npos ? aPath : aPath.substr(pos + 1));
}

std::wstring ChangeFileExt(std::wstring_view aPath, std::wstring_view aExt) {
  // Searching for separators along with the dot keeps a dot in a folder name from being taken for
  // an extension: "a.b\c" finds the backslash and gets aExt appended, while "a\b.c" is cut at its
  // dot.
  size_t dot = aPath.find_last_of(L".\\:");
  if (dot == std::wstring_view::npos || aPath[dot] != L'.') return std::wstring(aPath) + std::wstring(aExt);
  return std::wstring(aPath.substr(0, dot)) + std::wstring(aExt);
}

bool FileExists(const std::wstring& aPath) {
  DWORD attributes = GetFileAttributesW(aPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opening the file, rather than reading its attributes, follows a link to what
// it points at. No access is asked for, so no sharing mode stands in the way;
// should the system refuse all the same, the attributes answer.
bool FileExistsFollowingLinks(const std::wstring& aPath) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, so a link to a folder is
  // opened and then turned down by its attributes.
  TOwnedKernelHandle file(CreateFileW(aPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return GetLastError() == ERROR_SHARING_VIOLATION && FileExists(aPath);
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(file.Get(), &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& aPath) {
  DWORD attributes = GetFileAttributesW(aPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::wstring& aPath) {
  std::wstring path = ExcludeTrailingPathDelimiter(aPath);
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
  // "C:\a\b" climbs to "C:\a" and then "C:". The parent of "C:" is "C:" again, and the size
  // comparison ends the recursion there. A relative name such as "a" has an empty parent.
  if (!parent.empty() && parent.size() < path.size() && !ForceDirectories(parent)) return false;
  return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

int StrToIntDef(std::wstring_view aText, int aDefault) {
  size_t i = 0;
  while (i < aText.size() && aText[i] == L' ') ++i;
  bool negative = false;
  if (i < aText.size() && (aText[i] == L'-' || aText[i] == L'+')) negative = aText[i++] == L'-';
  unsigned base = 10;
  if (i < aText.size() && aText[i] == L'$') {
    base = 16;
    ++i;
  } else if (i + 1 < aText.size() && aText[i] == L'0' && (aText[i + 1] == L'x' || aText[i + 1] == L'X')) {
    base = 16;
    i += 2;
  }
  // A sign or a prefix with no digits after it, as well as an empty text, ends here.
  if (i == aText.size()) return aDefault;
  uint64_t value = 0;
  for (; i < aText.size(); ++i) {
    const wchar_t c = aText[i];
    // 16 marks a character that is no digit; it fails the comparison below in either base, as do
    // the letters a to f in base 10.
    unsigned digit = 16;
    if (c >= L'0' && c <= L'9') {
      digit = c - L'0';
    } else if (c >= L'a' && c <= L'f') {
      digit = c - L'a' + 10;
    } else if (c >= L'A' && c <= L'F') {
      digit = c - L'A' + 10;
    }
    if (digit >= base) return aDefault;
    value = value * base + digit;
    // Checking after each digit keeps value below 2^32 before the next multiplication, so a long
    // run of digits cannot overflow the 64 bits.
    if (value > 0xFFFFFFFFu) return aDefault;
  }
  // Decimal "-2147483648" passes while "2147483648" gives the default. Hexadecimal skips this
  // test, so "$FFFFFFFF" becomes -1.
  if (base == 10 && value > (negative ? 0x80000000u : 0x7FFFFFFFu)) return aDefault;
  // Two's complement in 32 bits, as the platform's own conversion gives it.
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::wstring AnsiLowerCase(std::wstring_view aText) {
  if (aText.empty()) return {};
  int length = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, aText.data(), static_cast<int>(aText.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, aText.data(), static_cast<int>(aText.size()), result.data(), length);
  return result;
}

std::wstring ToWide(std::string_view aText, UINT aCodePage) {
  if (aText.empty()) return {};
  // The first call measures, the second fills. Since the length is passed explicitly, no
  // terminating zero is counted and zeros inside the text are kept.
  int length = MultiByteToWideChar(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), result.data(), length);
  return result;
}

std::string ToNarrow(std::wstring_view aText, UINT aCodePage) {
  if (aText.empty()) return {};
  int length = WideCharToMultiByte(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), result.data(), length, nullptr, nullptr);
  return result;
}

UINT DefaultSystemCodePage() { return GDefaultCodePage; }
void SetDefaultSystemCodePage(UINT aCodePage) { GDefaultCodePage = aCodePage; }

std::wstring FullModuleFileName(HMODULE aModule, TModuleFileNameSource aSource) {
  // The first buffer holds any path within the customary limit; a longer one
  // costs one more call per doubling. Windows paths end at 32767 characters,
  // and the bound keeps the loop finite.
  constexpr DWORD kFirstSize = MAX_PATH + 2;
  constexpr DWORD kLongestPath = 32768;
  std::wstring buffer;
  // Sizes run 262, 524, 1048 and so on up to 33536, the first to reach kLongestPath, so there are
  // at most eight queries.
  for (DWORD size = kFirstSize;; size *= 2) {
    buffer.resize(size);
    SetLastError(ERROR_SUCCESS);
    const DWORD length = aSource(aModule, buffer.data(), size);
    // A name that fills the buffer was cut (and may lack its terminating zero).
    if (length < size || size >= kLongestPath) {
      buffer.resize(std::min(length, size));
      return buffer;
    }
  }
}

std::vector<std::wstring> CommandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  // The array and its texts are a single block, released together after the copies are made. The
  // loop starts at 1 to skip the program's path.
  TOwnedLocalMemory owner(arguments);
  std::vector<std::wstring> result;
  for (int i = 1; arguments && i < count; ++i) result.emplace_back(arguments[i]);
  return result;
}

bool FindCmdLineSwitch(std::wstring_view aSwitch, std::wstring_view aPrefixes) {
  return FindCmdLineSwitch(CommandLineArguments(), aSwitch, aPrefixes);
}

bool FindCmdLineSwitch(const std::vector<std::wstring>& aArguments, std::wstring_view aSwitch, std::wstring_view aPrefixes) {
  for (const std::wstring& argument : aArguments) {
    // The size test comes first so that argument[0] exists and both sides of the comparison have
    // equal length: "-ru" has 3 characters against 2 + 1. The ordinal comparison keeps the user's
    // locale from affecting which switches match.
    if (argument.size() == aSwitch.size() + 1 && aPrefixes.find(argument[0]) != std::wstring_view::npos &&
        CompareStringOrdinal(argument.data() + 1, static_cast<int>(aSwitch.size()), aSwitch.data(),
                             static_cast<int>(aSwitch.size()), TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}
