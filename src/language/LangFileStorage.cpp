#include "LangFileStorage.h"

#include "Handles.h"
#include "ResourceStrings.h"
#include "SysUtils.h"

namespace {

constexpr std::wstring_view kLanguageIdKey = L"!LanguageID";
constexpr std::wstring_view kExtension = L".txt";

bool HasLangExtension(std::wstring_view aName) {
  return aName.size() > kExtension.size() &&
         CompareStringOrdinal(aName.data() + aName.size() - kExtension.size(), static_cast<int>(kExtension.size()),
                              kExtension.data(), static_cast<int>(kExtension.size()), TRUE) == CSTR_EQUAL;
}

// Decimal digits only, naming a locale the system lists; 0 for anything else.
LANGID ParseLanguageId(std::wstring_view aText) {
  if (aText.empty() || aText.size() > 5) return 0;
  unsigned value = 0;
  for (wchar_t c : aText) {
    if (c < L'0' || c > L'9') return 0;
    value = value * 10 + (c - L'0');
  }
  if (value == 0 || value > 0xFFFF) return 0;
  const auto language = static_cast<LANGID>(value);
  return IsValidLocale(MAKELCID(language, SORT_DEFAULT), LCID_SUPPORTED) ? language : 0;
}

std::wstring ValueOf(const TLangTable& aTable, const std::wstring& aKey) {
  auto it = aTable.find(aKey);
  return it == aTable.end() ? std::wstring() : it->second;
}

}  // namespace

void THashLangFileStorage::SetAutoDetect(bool aAutoDetect) {
  FAutoDetect = aAutoDetect;
  if (FAutoDetect) Discover();
}

void THashLangFileStorage::SetLanguagePath(const std::wstring& aLanguagePath) {
  FLanguagePath = aLanguagePath.empty() ? std::wstring() : IncludeTrailingPathDelimiter(aLanguagePath);
  if (FAutoDetect) Discover();
}

bool THashLangFileStorage::ReadLangFile(const std::wstring& aPath, std::string& aBytes) {
  bool held = false;
  if (ReadLangFileBytes(aPath, aBytes, &held)) return true;
  if (held) FHeldFiles.push_back(aPath);
  return false;
}

void THashLangFileStorage::Discover() {
  FLanguages.clear();
  FHeldFiles.clear();
  FCurrentLanguageIndex = -1;
  FTable.clear();
  if (FLanguagePath.empty()) return;

  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(
      FindFirstFileExW((FLanguagePath + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (!find) return;
  do {
    const std::wstring name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !HasLangExtension(name)) continue;
    std::string bytes;
    if (!ReadLangFile(FLanguagePath + name, bytes)) continue;
    const std::wstring text = DecodeLangText(bytes);
    if (!FirstLine(text).starts_with(kLanguageIdKey)) continue;
    TLangTable table;
    ParseLangLines(text, table);
    const LANGID language = ParseLanguageId(ValueOf(table, std::wstring(kLanguageIdKey)));
    if (!language) continue;
    FLanguages.push_back({language, name.substr(0, name.size() - kExtension.size()), ValueOf(table, L"!LanguageName"),
                          ValueOf(table, L"!TranslationAuthor"), ValueOf(table, L"!TranslationAuthorEmail")});
  } while (FindNextFileW(find.Get(), &data));
}

void THashLangFileStorage::SetCurrentLanguageIndex(int aIndex) {
  FTable.clear();
  if (aIndex < 0 || aIndex >= static_cast<int>(FLanguages.size())) {
    FCurrentLanguageIndex = -1;
    return;
  }
  FCurrentLanguageIndex = aIndex;
  std::string bytes;
  if (ReadLangFile(FLanguagePath + FLanguages[aIndex].LanguageFileName + std::wstring(kExtension), bytes))
    ParseLangLines(DecodeLangText(bytes), FTable);
}

std::wstring THashLangFileStorage::Translate(const std::wstring& aKey) const {
  auto it = FTable.find(aKey);
  return it == FTable.end() ? std::wstring() : BrToLineBreaks(it->second);
}
