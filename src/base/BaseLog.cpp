/*
 * Lays out a log message as one line of columns: local time, module handle and thread id in hex,
 * unit, object, indented method name, then the message. FormatLine builds the middle columns as a
 * prefix and joins them to the time and the message; the time separator is read from the locale
 * anew for each line. Callers get the formatter from the interface registry, so
 * BaseLog_Initialization has to run before they ask.
 */
#include "BaseLog.h"

#include <windows.h>

namespace {

constexpr int kFifthColumnWidth = 50;

// The user's time separator, ":" when the locale does not say.
std::wstring TimeSeparator() {
  wchar_t separator[8] = {};
  // The returned length counts the closing null: 0 is a failure and 1 an empty separator, and both
  // fall back to ":".
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, separator, 8) <= 1) return L":";
  return separator;
}

// "DD HH:MM:SS.ZZZ" in local time.
std::wstring TimeColumn() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::wstring separator = TimeSeparator();
  return Format(L"%.2d %.2d%s%.2d%s%.2d.%.3d",
                {now.wDay, now.wHour, separator, now.wMinute, separator, now.wSecond, now.wMilliseconds});
}

}  // namespace

const TInterfacedObject2Class& TBaseLogFormatter::ClassInfo() {
  static const TClassOf<TBaseLogFormatter> info(L"TBaseLogFormatter", &TInterfacedObject2::ClassInfo(),
                                                {InterfaceEntry<TBaseLogFormatter, IBaseLogFormatter>()});
  return info;
}

const TClass& TBaseLogFormatter::ClassType() const { return ClassInfo(); }

std::wstring TBaseLogFormatter::FormatLine(const std::wstring& AObjectName, const std::wstring& AUnitName,
                                           int32_t /*ALineNumber*/, uint8_t AIndent, const std::wstring& AMethodName,
                                           const std::wstring& AMsg) {
  // Indent and method share 50 characters: indent 10 leaves 40, and indent 200 leaves 0, not a
  // negative width.
  const int methodWidth = AIndent < kFifthColumnWidth ? kFifthColumnWidth - AIndent : 0;
  const auto module = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
  std::wstring prefix = Format(L"%-10.6x%-10.6x%-20s%-20s%*s%-*s", {module, GetCurrentThreadId(), AUnitName, AObjectName,
                                                                    static_cast<int>(AIndent), L"", methodWidth,
                                                                    AMethodName});
  // The message goes in as an argument, so a "%" in it stays plain text.
  return Format(L"%s  %s  %s", {TimeColumn(), prefix, AMsg});
}

void BaseLog_Initialization() {
  TRegisteredInterfaces::Default().Register(IBaseLogFormatter::IID, TBaseLogFormatter::ClassInfo());
}
