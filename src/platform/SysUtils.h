// The platform's exception classes, its safe text formatter and the string and
// path helpers the program's units share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "ResourceStrings.h"

// The platform's plain exception: a message in the user's words.
class Exception : public std::exception {
public:
  explicit Exception(std::wstring aMessage);
  const std::wstring& Message() const { return FMessage; }
  void SetMessage(std::wstring aMessage);
  const char* what() const noexcept override { return FWhat.c_str(); }  // the message in UTF-8

private:
  std::wstring FMessage;
  std::string FWhat;
};

// The operating system's error for a code: "System Error.  Code: %d.\r\n%s".
class EOSError : public Exception {
public:
  explicit EOSError(DWORD aErrorCode);
  // What failed, in the program's registered words, and on the next line the
  // system's error as above.
  EOSError(const std::wstring& aWhatFailed, DWORD aErrorCode);
  DWORD ErrorCode() const { return FErrorCode; }

private:
  DWORD FErrorCode;
};

// A template that does not fit its arguments, or a text that is not a number.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A file that cannot be created, or written once created.
class EFCreateError : public Exception {
public:
  using Exception::Exception;
};
class EWriteError : public Exception {
public:
  using Exception::Exception;
};

// Raises EOSError for aErrorCode. Callers read GetLastError right after the
// failing call and pass it here, so nothing in between can overwrite it.
[[noreturn]] void RaiseLastOSError(DWORD aErrorCode);
[[noreturn]] inline void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

// The system's text for an error code, without a trailing line break.
std::wstring SysErrorMessage(DWORD aErrorCode);

// One argument of Format: an integer, a floating-point number, a text or a
// pointer (wrapped in TPointer so that a text is never taken for one).
struct TPointer {
  const void* Value;
};
class TFormatArg {
public:
  using TValue = std::variant<int64_t, double, std::wstring_view, TPointer>;
  template <typename T>
    requires std::is_integral_v<T>
  TFormatArg(T aValue) : FValue(static_cast<int64_t>(aValue)) {}
  TFormatArg(double aValue) : FValue(aValue) {}
  TFormatArg(std::wstring_view aValue) : FValue(aValue) {}
  TFormatArg(const wchar_t* aValue) : FValue(std::wstring_view(aValue ? aValue : L"")) {}
  TFormatArg(const std::wstring& aValue) : FValue(std::wstring_view(aValue)) {}
  TFormatArg(TPointer aValue) : FValue(aValue) {}
  const TValue& Value() const { return FValue; }

private:
  TValue FValue;
};

// Formats aTemplate with the platform's directives: %[index:][-][width][.precision]type
// with the types d u e f g n m p s x and %% for a percent sign; width and
// precision may be "*". Templates come from language files, so a directive that
// asks for a missing argument or one of another kind, or an unreasonable width,
// raises EConvertError instead of reading what is not there.
std::wstring Format(std::wstring_view aTemplate, std::initializer_list<TFormatArg> aArgs);

// Path helpers: Windows paths, "\" as the delimiter.
std::wstring IncludeTrailingPathDelimiter(std::wstring_view aPath);
std::wstring ExcludeTrailingPathDelimiter(std::wstring_view aPath);
std::wstring ExtractFilePath(std::wstring_view aPath);  // up to and with the last "\" or ":"
std::wstring ExtractFileName(std::wstring_view aPath);
std::wstring ChangeFileExt(std::wstring_view aPath, std::wstring_view aExt);
bool FileExists(const std::wstring& aPath);       // an existing file, not a folder
bool DirectoryExists(const std::wstring& aPath);  // an existing folder
// An existing file, not a folder, where a link at aPath leads to one; a link
// that leads nowhere is no file.
bool FileExistsFollowingLinks(const std::wstring& aPath);
bool ForceDirectories(const std::wstring& aPath);  // creates every missing level
// Makes aBytes the whole content of aFileName, replacing any file there. Raises
// EFCreateError or EWriteError naming the file and the system's reason.
void SaveBytesToFile(const std::wstring& aFileName, std::string_view aBytes);

// The integer a text holds: optional leading spaces and sign, then decimal
// digits, or hexadecimal digits after "$" or "0x" (any letter case), and
// nothing after them; aDefault for anything else and for values outside the
// 32-bit range (hexadecimal up to FFFFFFFF, taken as its 32 bits).
int StrToIntDef(std::wstring_view aText, int aDefault);

// Case-insensitive comparison of whole texts under the user's locale.
bool SameText(std::wstring_view a, std::wstring_view b);
std::wstring AnsiLowerCase(std::wstring_view aText);

// Conversions between UTF-16 and 8-bit text in a code page.
std::wstring ToWide(std::string_view aText, UINT aCodePage = CP_UTF8);
std::string ToNarrow(std::wstring_view aText, UINT aCodePage = CP_UTF8);

// The process-wide default code page for 8-bit text without a byte-order mark.
UINT DefaultSystemCodePage();
void SetDefaultSystemCodePage(UINT aCodePage);

// The platform's own translatable texts.
extern TResourceString SOSError;        // "System Error.  Code: %d.\r\n%s%s"
extern TResourceString SInvalidFormat;  // "Format '%s' invalid or incompatible with argument"
extern TResourceString SFCreateErrorEx;  // "Cannot create file \"%s\". %s"
extern TResourceString SFWriteErrorEx;   // "Cannot write to file \"%s\". %s"

// Where a module's file name is read: the system's GetModuleFileNameW, or a
// test double that answers as it does.
using TModuleFileNameSource = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);
// The full file name of aModule (the program's own when null), however long.
// The thread's last error is cleared before the final query and left as that
// query set it, so a caller can tell whether the system reported a failure
// (the result is then empty or cut).
std::wstring FullModuleFileName(HMODULE aModule = nullptr, TModuleFileNameSource aSource = GetModuleFileNameW);

// The program's arguments, without the program's own path.
std::vector<std::wstring> CommandLineArguments();
// Whether an argument is one of aPrefixes followed by aSwitch, compared whole
// and without regard to letter case ("-ru" and "/RU" match "ru"; "--ru",
// "ru" and "-ru:1" do not).
bool FindCmdLineSwitch(std::wstring_view aSwitch, std::wstring_view aPrefixes);
bool FindCmdLineSwitch(const std::vector<std::wstring>& aArguments, std::wstring_view aSwitch, std::wstring_view aPrefixes);
