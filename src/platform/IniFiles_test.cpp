/*
 * Tests TIniFile on files that each test sets up in its own TTempFolder, and TIniText by making
 * the same edits in memory, with TIniFile as the reference. Numbers, failed writes and in-memory
 * edits are tables of cases run through one loop, which names the current case when a check fails.
 * Expected file contents are compared byte for byte, line breaks included.
 */
#include <gtest/gtest.h>

#include "IniFiles.h"
#include "SysUtils.h"
#include "TestSupport.h"

// The values share one section under the keys k0, k1 and so on, so the index ties a case to its
// line. No case has -99 as its real value, so that result can only be the default.
TEST(IniFiles, IntegersAreReadInDecimalAndHexadecimalAndAnythingElseIsTheDefault) {
  struct TCase {
    const char* Value;
    int Expected;
  };
  // Hexadecimal may fill all 32 bits, so "$FFFFFFFF" is -1, while decimal ends at 2147483647 and
  // one more gives the default. The lowest int is written as a subtraction because 2147483648 does
  // not fit an int literal.
  const TCase cases[] = {
      {"1049", 1049},
      {"0x409", 1033},
      {"0X409", 1033},
      {"$409", 1033},
      {"$fF", 255},
      {"-5", -5},
      {"+7", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"-0x10", -16},
      {"2147483648", -99},
      {"0x100000000", -99},
      {"abc", -99},
      {"12abc", -99},
      {"1e3", -99},
      {"0x", -99},
      {"$", -99},
      {"", -99},
      {"- 5", -99},
      {"0xG", -99},
      {"1049;", -99},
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
  // A missing key, a missing section and a missing file must each give the caller's default.
  EXPECT_EQ(ini.ReadInteger(L"ML", L"missing", 7), 7);
  EXPECT_EQ(ini.ReadInteger(L"Nowhere", L"k0", 7), 7);
  EXPECT_EQ(TIniFile(folder / L"none.ini").ReadInteger(L"ML", L"k0", 7), 7);
}

TEST(IniFiles, WritingChangesOneKeyAndLeavesTheRestOfTheFile) {
  TTempFolder folder;
  const std::wstring path = folder / L"Settings.ini";
  // [ML] is the last section, so the new key c belongs at the end of the file and the new section
  // after it. The comment and [Other] are there to show that they survive.
  WriteTextFile(path, "; kept\r\n[Other]\r\na=1\r\n[ML]\r\n!DefaultLanguage=1058\r\nb=2\r\n");
  TIniFile ini(path);
  ini.WriteInteger(L"ML", L"!DefaultLanguage", 1049);
  ini.WriteString(L"ML", L"c", L"new");
  // An empty value is still written, as "d=", and does not remove the key.
  ini.WriteString(L"New", L"d", L"");
  EXPECT_EQ(ReadTextFile(path),
            "; kept\r\n[Other]\r\na=1\r\n[ML]\r\n!DefaultLanguage=1049\r\nb=2\r\nc=new\r\n[New]\r\nd=\r\n");
  ini.DeleteKey(L"ML", L"b");
  ini.DeleteKey(L"ML", L"never there");
  // The default "gone" tells a removed key from one that is there with an empty value.
  EXPECT_EQ(ini.ReadString(L"ML", L"b", L"gone"), L"gone");
  EXPECT_EQ(ini.ReadString(L"ML", L"c", L""), L"new");
}

TEST(IniFiles, LongValuesAreReadWhole) {
  TTempFolder folder;
  TIniFile ini(folder / L"long.ini");
  // 5000 characters do not fit the first buffer of 256; ReadString has to double it five times, to
  // 8192.
  const std::wstring value(5000, L'x');
  ini.WriteString(L"S", L"long", value);
  EXPECT_EQ(ini.ReadString(L"S", L"long", L""), value);
}

TEST(IniFiles, AFailedWriteRaisesUnableToWriteWithThePathAndTheSystemsReason) {
  TTempFolder folder;
  // A folder standing where the file should be makes the write fail with access denied.
  CreateDirectoryW((folder / L"folder.ini").c_str(), nullptr);
  WriteTextFile(folder / L"held.ini", "[ML]\r\n");
  // This object has to live until the loop is over, since the third case expects a sharing
  // violation on its file.
  THeldFile held(folder / L"held.ini");
  const struct {
    const wchar_t* File;
    DWORD Error;
  } cases[] = {
      {L"missing folder\\Settings.ini", ERROR_PATH_NOT_FOUND},
      {L"folder.ini", ERROR_ACCESS_DENIED},
      {L"held.ini", ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) {
    const std::wstring path = folder / c.File;
    SCOPED_TRACE(ToNarrow(path));
    TIniFile ini(path);
    try {
      ini.WriteInteger(L"ML", L"!DefaultLanguage", 1033);
      // Reached only when the write did not throw; without it such a case would pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), c.Error);
      // The reason is built from the same error code, so the check holds in whatever language the
      // system words it.
      EXPECT_EQ(e.Message(), L"Unable to write to " + path + L"\r\n" + EOSError(c.Error).Message());
    }
  }
}

TEST(IniFiles, TextInMemoryReadsAndWritesWhatThePrivateProfileFunctionsDo) {
  // The functions rewrite the whole file in a form of their own (Wine drops
  // blank lines and writes CR LF everywhere); the text in memory keeps every
  // byte it does not write. Both give the same values afterwards.
  struct TCase {
    const char* Before;
    const wchar_t* Section;
    const wchar_t* Ident;
    const char* After;
  };
  // In order: an empty file, a plain replacement, a key with other case and spaces, a last line
  // without a break, a blank line between sections, LF breaks, and quoted and non-ASCII values
  // beside a new key.
  const TCase cases[] = {
      {"", L"ML", L"!DefaultLanguage", "[ML]\r\n!DefaultLanguage=1049\r\n"},
      {"[ML]\r\n!DefaultLanguage=1058\r\n", L"ML", L"!DefaultLanguage", "[ML]\r\n!DefaultLanguage=1049\r\n"},
      {"; kept\r\n[Other]\r\na=1\r\n[ml]\r\n !defaultlanguage = 1058 \r\nb=2\r\n", L"ML", L"!DefaultLanguage",
       "; kept\r\n[Other]\r\na=1\r\n[ml]\r\n!defaultlanguage=1049\r\nb=2\r\n"},
      {"[Other]\r\na=1", L"ML", L"k", "[Other]\r\na=1\r\n[ML]\r\nk=1049\r\n"},
      {"[ML]\r\na=1\r\n\r\n[Next]\r\nb=2\r\n", L"ML", L"c", "[ML]\r\na=1\r\nc=1049\r\n\r\n[Next]\r\nb=2\r\n"},
      {"[ML]\na=1\n", L"ML", L"a", "[ML]\na=1049\n"},
      {"[ML]\r\na=\"quoted\"\r\nb=\xC0\xE1\xE2\r\n", L"ML", L"c", "[ML]\r\na=\"quoted\"\r\nb=\xC0\xE1\xE2\r\nc=1049\r\n"},
  };
  TTempFolder folder;
  const std::wstring theirs = folder / L"theirs.ini", ours = folder / L"ours.ini";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Before);
    WriteTextFile(theirs, c.Before);
    TIniText text = TIniText::FromBytes(c.Before);
    // Some of these keys are absent in each case, so falling back to the default is compared as
    // well.
    const wchar_t* const idents[] = {L"a", L"b", L"c", c.Ident, L"missing"};
    for (const wchar_t* ident : idents)
      EXPECT_EQ(text.ReadString(c.Section, ident, L"(none)"), TIniFile(theirs).ReadString(c.Section, ident, L"(none)"))
          << ToNarrow(ident);

    TIniFile(theirs).WriteInteger(c.Section, c.Ident, 1049);
    text.WriteInteger(c.Section, c.Ident, 1049);
    EXPECT_EQ(text.ToBytes(), c.After);
    // Our text goes to disk so that the same reader, TIniFile, judges both files.
    WriteTextFile(ours, text.ToBytes());
    // The other sections are read too, to catch a write that disturbs its neighbours; where one is
    // absent, both sides give "(none)".
    for (const wchar_t* section : {c.Section, L"Other", L"Next"})
      for (const wchar_t* ident : idents)
        EXPECT_EQ(TIniFile(ours).ReadString(section, ident, L"(none)"), TIniFile(theirs).ReadString(section, ident, L"(none)"))
            << ToNarrow(section) << " " << ToNarrow(ident);
  }

  // A UTF-16 file stays UTF-16.
  const std::wstring utf16 = L"[ML]\r\nname=Русский\r\n";
  // The size counts UTF-16 units of two bytes each, hence the doubling after the byte-order mark.
  std::string bytes = "\xFF\xFE" + std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2);
  TIniText text = TIniText::FromBytes(bytes);
  EXPECT_EQ(text.ReadString(L"ML", L"name", L""), L"Русский");
  text.WriteInteger(L"ML", L"id", 1049);
  const std::wstring after = L"[ML]\r\nname=Русский\r\nid=1049\r\n";
  // The added line must be in UTF-16 too, and the mark must appear just once, at the front.
  EXPECT_EQ(text.ToBytes(), "\xFF\xFE" + std::string(reinterpret_cast<const char*>(after.data()), after.size() * 2));
}
