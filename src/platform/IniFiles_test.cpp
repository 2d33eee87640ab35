#include <gtest/gtest.h>

#include "IniFiles.h"
#include "SysUtils.h"
#include "TestSupport.h"

TEST(IniFiles, IntegersAreReadInDecimalAndHexadecimalAndAnythingElseIsTheDefault) {
  struct TCase {
    const char* Value;
    int Expected;
  };
  const TCase cases[] = {
      {"1049", 1049},      {"0x409", 1033},      {"0X409", 1033},      {"$409", 1033},    {"$fF", 255},
      {"-5", -5},          {"+7", 7},            {"2147483647", 2147483647},               {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},   {"-0x10", -16},       {"2147483648", -99},  {"0x100000000", -99},
      {"abc", -99},        {"12abc", -99},       {"1e3", -99},         {"0x", -99},       {"$", -99},
      {"", -99},           {"- 5", -99},         {"0xG", -99},         {"1049;", -99},
  };
  TTempFolder folder;
  std::string content = "[ML]\r\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    content += 'k';
    content += std::to_string(i) + '=' + cases[i].Value + "\r\n";
  }
  WriteTextFile(folder / L"Settings.ini", content);

  TIniFile ini(folder / L"Settings.ini");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ini.ReadInteger(L"ML", L"k" + std::to_wstring(i), -99), cases[i].Expected) << cases[i].Value;
  EXPECT_EQ(ini.ReadInteger(L"ML", L"missing", 7), 7);
  EXPECT_EQ(ini.ReadInteger(L"Nowhere", L"k0", 7), 7);
  EXPECT_EQ(TIniFile(folder / L"none.ini").ReadInteger(L"ML", L"k0", 7), 7);
}

TEST(IniFiles, WritingChangesOneKeyAndLeavesTheRestOfTheFile) {
  TTempFolder folder;
  const std::wstring path = folder / L"Settings.ini";
  WriteTextFile(path, "; kept\r\n[Other]\r\na=1\r\n[ML]\r\n!DefaultLanguage=1058\r\nb=2\r\n");
  TIniFile ini(path);
  ini.WriteInteger(L"ML", L"!DefaultLanguage", 1049);
  ini.WriteString(L"ML", L"c", L"new");
  ini.WriteString(L"New", L"d", L"");
  EXPECT_EQ(ReadTextFile(path),
            "; kept\r\n[Other]\r\na=1\r\n[ML]\r\n!DefaultLanguage=1049\r\nb=2\r\nc=new\r\n[New]\r\nd=\r\n");
  ini.DeleteKey(L"ML", L"b");
  ini.DeleteKey(L"ML", L"never there");
  EXPECT_EQ(ini.ReadString(L"ML", L"b", L"gone"), L"gone");
  EXPECT_EQ(ini.ReadString(L"ML", L"c", L""), L"new");
}

TEST(IniFiles, LongValuesAreReadWhole) {
  TTempFolder folder;
  TIniFile ini(folder / L"long.ini");
  const std::wstring value(5000, L'x');
  ini.WriteString(L"S", L"long", value);
  EXPECT_EQ(ini.ReadString(L"S", L"long", L""), value);
}

TEST(IniFiles, AFailedWriteRaisesUnableToWriteWithThePath) {
  TTempFolder folder;
  const std::wstring path = folder / L"missing folder\\Settings.ini";
  TIniFile ini(path);
  try {
    ini.WriteInteger(L"ML", L"!DefaultLanguage", 1033);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Unable to write to " + path);
  }
}
