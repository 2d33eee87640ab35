/*
 * Checks the formatter's line column by column, taking it from the interface registry as the
 * program does. One test varies indent and method name, the other gives texts wider than their
 * columns. The time cannot be known in advance, so its shape is checked by position and the rest
 * of the line is compared whole.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "BaseLog.h"

namespace {

// Text of aWidth or more comes back whole, just as the formatter leaves it uncut.
std::wstring Padded(const std::wstring& aText, size_t aWidth) {
  return aText.size() < aWidth ? aText + std::wstring(aWidth - aText.size(), L' ') : aText;
}

// At least 6 upper-case hex digits, left-aligned in 10 characters.
std::wstring HexColumn(uint64_t aValue) {
  std::wostringstream text;
  text << std::uppercase << std::hex << std::setw(6) << std::setfill(L'0') << aValue;
  return Padded(text.str(), 10);
}

// Positions past the end count as no digit, so a short line fails instead of being read out of
// bounds.
bool IsDigits(const std::wstring& aText, size_t aPos, size_t aCount) {
  for (size_t i = aPos; i < aPos + aCount; ++i)
    if (i >= aText.size() || aText[i] < L'0' || aText[i] > L'9') return false;
  return true;
}

TEST(LogFormatter, LaysTheLineOutInColumns) {
  struct TCase {
    uint8_t Indent;
    const wchar_t* Method;
    std::wstring Fifth;  // the indent and the method column as they must stand
  };
  const TCase cases[] = {
      {0, L"Run", Padded(L"Run", 50)},
      {10, L"Run", std::wstring(10, L' ') + Padded(L"Run", 40)},
      {50, L"Run", std::wstring(50, L' ') + L"Run"},
      {200, L"Run", std::wstring(200, L' ') + L"Run"},  // deeper than the column: kept, unpadded
      {0, L"AVeryLongMethodNameThatDoesNotFitInItsFiftyCharacterColumn",
       L"AVeryLongMethodNameThatDoesNotFitInItsFiftyCharacterColumn"},
  };
  TInterfaceRef<IBaseLogFormatter> formatter =
      InterfaceCast<IBaseLogFormatter>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogFormatter::IID));
  // The unit stands before the object here, although FormatLine takes the object first.
  const std::wstring prefix = HexColumn(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr))) +
                              HexColumn(GetCurrentThreadId()) + Padded(L"uSetup", 20) + Padded(L"TServiceControl", 20);
  for (const TCase& c : cases) {
    // The clock is read on both sides of the call, so a midnight in between still matches one of
    // the two days.
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    std::wstring line = formatter->FormatLine(L"TServiceControl", L"uSetup", 1234, c.Indent, c.Method, L"50% done");
    GetLocalTime(&after);

    // "DD HH:MM:SS.ZZZ" with the locale's separator, then two spaces.
    ASSERT_GE(line.size(), 17u);
    EXPECT_TRUE(IsDigits(line, 0, 2) && IsDigits(line, 3, 2) && IsDigits(line, 6, 2) && IsDigits(line, 9, 2) &&
                IsDigits(line, 12, 3))
        << ToNarrow(line);
    int day = std::stoi(line.substr(0, 2));
    EXPECT_TRUE(day == before.wDay || day == after.wDay);
    EXPECT_EQ(line[2], L' ');
    EXPECT_EQ(line[5], line[8]);
    EXPECT_EQ(line[11], L'.');
    // The time takes 15 characters: 2 + 1 + 8 + 1 + 3. The line number 1234 shows up nowhere, and
    // "50%" comes through unchanged.
    EXPECT_EQ(line.substr(15), L"  " + prefix + c.Fifth + L"  50% done") << int(c.Indent);
  }
}

TEST(LogFormatter, LongerTextsPushLaterColumnsRight) {
  TInterfaceRef<IBaseLogFormatter> formatter =
      InterfaceCast<IBaseLogFormatter>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogFormatter::IID));
  const std::wstring unit(25, L'u'), object(21, L'o');
  std::wstring line = formatter->FormatLine(object, unit, 0, 0, L"", L"%s%d");
  // Skips the time (15), the joint (2) and the two hex columns (20). The 25 and 21 characters
  // overrun their 20 and follow each other with no gap, and "%s%d" stays literal.
  EXPECT_EQ(line.substr(15 + 2 + 20), unit + object + std::wstring(50, L' ') + L"  %s%d");
}

}  // namespace
