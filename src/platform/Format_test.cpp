#include <gtest/gtest.h>

#include "SysUtils.h"

TEST(Format, DirectivesFillTheirArguments) {
  struct TCase {
    const wchar_t* Template;
    std::initializer_list<TFormatArg> Args;
    const wchar_t* Expected;
  };
  const TCase cases[] = {
      {L"Служба %s не найдена.", {L"Pavlar82"}, L"Служба Pavlar82 не найдена."},
      {L"%d|%5d|%-5d|%.3d", {-42, 7, 7, 7}, L"-42|    7|7    |007"},
      {L"%u %x", {static_cast<int>(-1), 255}, L"4294967295 FF"},
      {L"%1:s %0:s %s", {L"a", L"b"}, L"b a b"},
      {L"%*d", {4, 2}, L"   2"},
      {L"%.2f %n", {3.14159, 1234567.5}, L"3.14 1,234,567.50"},
      {L"100%%", {}, L"100%"},
      {L"%.2s", {L"abcdef"}, L"ab"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Format(c.Template, c.Args), c.Expected) << ToNarrow(c.Template);
}

TEST(Format, HostileTemplatesRaiseAClearError) {
  struct TCase {
    const wchar_t* Template;
    std::initializer_list<TFormatArg> Args;
  };
  const TCase cases[] = {
      {L"%s %s %s", {L"one"}},          // more directives than arguments
      {L"%s", {42}},                    // a text asked of an integer
      {L"%d", {L"text"}},               // an integer asked of a text
      {L"%n", {42}},                    // a number format asked of an integer
      {L"%1000000d", {1}},              // an absurd width
      {L"%.1000000s", {L"x"}},          // an absurd precision
      {L"%*d", {-5, 1}},                // a negative width from an argument
      {L"%9:s", {L"x"}},                // an index past the arguments
      {L"%q", {1}},                     // an unknown type
      {L"ends in %", {}},               // a directive cut short
  };
  for (const TCase& c : cases) {
    try {
      Format(c.Template, c.Args);
      ADD_FAILURE() << "no error for " << ToNarrow(c.Template);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), L"Format '" + std::wstring(c.Template) + L"' invalid or incompatible with argument");
    }
  }
}

TEST(Format, ATranslatedErrorTextThatDoesNotFitFallsBackToTheBuiltIn) {
  SInvalidFormat.SetText(L"%d %d %d");
  EXPECT_THROW(
      try { Format(L"%s", {}); } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Format '%s' invalid or incompatible with argument");
        throw;
      },
      EConvertError);
  SInvalidFormat.SetText(L"Format '%s' invalid or incompatible with argument");
}

TEST(EOSError, CarriesTheCodeAndTheSystemText) {
  EOSError error(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(error.ErrorCode(), 2u);
  EXPECT_EQ(error.Message(), L"System Error.  Code: 2.\r\n" + SysErrorMessage(2));
  EXPECT_FALSE(SysErrorMessage(2).empty());
}
