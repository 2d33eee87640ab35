/*
 * Exercises the resource string registry from registration through translation to the observer.
 * The tests share one registry and none of them empties it, so positions are read relative to its
 * size before a test's own registrations. Translations are driven by small maps wrapped as lookup
 * functions, and results are read back through the strings themselves or a registry snapshot.
 */
#include <gtest/gtest.h>

#include <map>

#include "ResourceStrings.h"

namespace {

// The registry keeps references for the whole run, so its test messages live as long.
TResourceString rsPlain{L"встроенный"};
TResourceString rsTwice{L"дважды"};
TResourceString rsLate{L"поздний"};

// The returned function owns the map, so it may outlive the argument. An identifier the map lacks
// yields an empty text, which translation takes as "leave the wording alone".
std::function<std::wstring(const std::wstring&)> Language(std::map<std::wstring, std::wstring> aValues) {
  return [values = std::move(aValues)](const std::wstring& aIdent) {
    auto found = values.find(aIdent);
    return found == values.end() ? std::wstring() : found->second;
  };
}

// The result points into aEntries, so it is usable only while that vector lives; with a temporary
// snapshot, that is until the end of the full expression.
const TRegisteredString* Find(const std::vector<TRegisteredString>& aEntries, const TResourceString* aString) {
  for (const TRegisteredString& entry : aEntries)
    if (entry.ResString == aString) return &entry;
  return nullptr;
}

}  // namespace

TEST(ResourceStrings, RegistrationTrimsIgnoresNullAndKeepsDuplicates) {
  size_t before = RegisteredStrings().size();
  RegisterResourceString(&rsPlain, L" \t rs_test_Plain \r\n");
  RegisterResourceString(nullptr, L"rs_test_Null");
  RegisterResourceString(&rsTwice, L"rs_test_First");
  RegisterResourceString(&rsTwice, L"rs_test_Second");
  auto entries = RegisteredStrings();
  // Four calls but three new entries: the null string adds none, while rsTwice adds two.
  ASSERT_EQ(entries.size(), before + 3);
  EXPECT_EQ(entries[before].Ident, L"rs_test_Plain");
  EXPECT_EQ(entries[before + 1].Ident, L"rs_test_First");
  EXPECT_EQ(entries[before + 2].Ident, L"rs_test_Second");
  EXPECT_STREQ(rsPlain.c_str(), L"встроенный");  // registration does not translate

  // Line markers in any letter case become CR LF; a later entry of the same
  // string wins when both identifiers are translated.
  TranslateRegisteredStrings(Language({{L"rs_test_Plain", L"one<br>two<Br>three<BR>"},
                                       {L"rs_test_First", L"first"},
                                       {L"rs_test_Second", L"second"}}));
  EXPECT_STREQ(rsPlain.c_str(), L"one\r\ntwo\r\nthree\r\n");
  EXPECT_STREQ(rsTwice.c_str(), L"second");

  // An empty or missing value leaves the previous language's wording in place.
  TranslateRegisteredStrings(Language({{L"rs_test_Plain", L""}, {L"rs_test_First", L"first again"}}));
  EXPECT_STREQ(rsPlain.c_str(), L"one\r\ntwo\r\nthree\r\n");
  // rs_test_Second has no value this time, so the later entry does not overwrite what the first
  // one set.
  EXPECT_STREQ(rsTwice.c_str(), L"first again");

  // The text a resource string points at stays valid after further changes.
  const wchar_t* held = rsTwice.c_str();
  TranslateRegisteredStrings(Language({}));
  EXPECT_STREQ(held, L"first again");
}

TEST(ResourceStrings, RegisteredAfterTheLastChangeKeepsItsBuiltInText) {
  // Translation walks the registry, so nothing asks for rs_test_Late yet and this value is not
  // remembered for the registration that follows.
  TranslateRegisteredStrings(Language({{L"rs_test_Late", L"late"}}));
  RegisterResourceString(&rsLate, L"rs_test_Late");
  EXPECT_STREQ(rsLate.c_str(), L"поздний");
  ASSERT_NE(Find(RegisteredStrings(), &rsLate), nullptr);
  TranslateRegisteredStrings(Language({{L"rs_test_Late", L"late"}}));
  EXPECT_STREQ(rsLate.c_str(), L"late");
}

TEST(ResourceStrings, ObserverSeesEveryRegistrationWithItsTrimmedIdentifier) {
  // Static because the registry still refers to the string after the test returns.
  static TResourceString rsObserved{L"line\r\nbreak"};
  std::wstring seen;
  SetRegistrationObserver([&](const TResourceString& aString, const std::wstring& aIdent) {
    seen = aIdent + L"=" + LineBreaksToBr(aString.c_str());
  });
  RegisterResourceString(&rsObserved, L"  rs_test_Observed ");
  // The observer captures seen by reference, so it must be removed before seen goes out of scope;
  // a later registration would otherwise write to a dead variable.
  SetRegistrationObserver(nullptr);
  EXPECT_EQ(seen, L"rs_test_Observed=line<BR>break");
}

TEST(ResourceStrings, ATableRegistersEachStringUnderItsOwnNameInTheOrderWritten) {
  static TResourceString rs_test_TableFirst{L"первый"}, rs_test_TableSecond{L"второй"}, rs_test_TableThird{L"третий"};
  const size_t before = RegisteredStrings().size();
  // The preprocessor turns the comment and the line breaks into single spaces before the arguments
  // become text, so the names arrive separated by a comma and a space.
  REGISTER_RESOURCE_STRINGS(rs_test_TableFirst,
                            rs_test_TableSecond,  // a line break and a comment between names
                            rs_test_TableThird);
  const std::vector<TRegisteredString> entries = RegisteredStrings();
  ASSERT_EQ(entries.size(), before + 3);
  EXPECT_EQ(entries[before].Ident, L"rs_test_TableFirst");
  EXPECT_EQ(entries[before].ResString, &rs_test_TableFirst);
  EXPECT_EQ(entries[before + 1].Ident, L"rs_test_TableSecond");
  EXPECT_EQ(entries[before + 1].ResString, &rs_test_TableSecond);
  EXPECT_EQ(entries[before + 2].Ident, L"rs_test_TableThird");
  EXPECT_EQ(entries[before + 2].ResString, &rs_test_TableThird);
}
