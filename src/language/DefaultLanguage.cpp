#include "DefaultLanguage.h"

#include "LangTranslator.h"

namespace {

constexpr wchar_t kSection[] = L"ML";
constexpr wchar_t kKey[] = L"!DefaultLanguage";
constexpr int kMaxKeyboardLayouts = 40;

std::vector<HKL> LoadedKeyboardLayouts() {
  HKL layouts[kMaxKeyboardLayouts];
  int count = GetKeyboardLayoutList(kMaxKeyboardLayouts, layouts);
  return std::vector<HKL>(layouts, layouts + (count > 0 ? count : 0));
}

TKeyboardLayoutsSource GKeyboardLayouts = LoadedKeyboardLayouts;

}  // namespace

TKeyboardLayoutsSource SetKeyboardLayoutsSource(TKeyboardLayoutsSource aSource) {
  TKeyboardLayoutsSource previous = GKeyboardLayouts;
  GKeyboardLayouts = aSource ? aSource : LoadedKeyboardLayouts;
  return previous;
}

bool HasRussianKeyboard(std::span<const HKL> aLayouts) {
  for (HKL layout : aLayouts) {
    const auto language = static_cast<LANGID>(reinterpret_cast<UINT_PTR>(layout) & 0xFFFF);
    wchar_t text[16] = {};
    if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_ILANGUAGE, text, 16) &&
        CompareStringOrdinal(text, -1, L"0419", -1, TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}

bool HasRussianKeyboard() {
  const std::vector<HKL> layouts = GKeyboardLayouts();
  return HasRussianKeyboard(layouts);
}

LANGID NormalizeLanguage(LANGID aLanguageID) {
  const LANGID fallback = HasRussianKeyboard() ? LangRu.ID : LangEn.ID;
  return aLanguageID == LangRu.ID || aLanguageID == LangEn.ID ? aLanguageID : fallback;
}

std::wstring GetSettingsFileName() {
  TSettingsFolder folder;
  return SettingsFolderPath() + L"Settings.ini";
}

TLanguageSetting ReadDefaultLanguage(bool aMayWrite) {
  TSettingsFolder folder(aMayWrite);
  TSettingsFile settings(folder);
  const int stored = settings.Content().ReadInteger(kSection, kKey, 0);
  // A value that is no 16-bit identifier at all is as foreign as any other.
  const LANGID language = NormalizeLanguage(stored >= 0 && stored <= 0xFFFF ? static_cast<LANGID>(stored) : 0);
  if (aMayWrite && language != stored) settings.WriteInteger(kSection, kKey, language);
  return {GenAllMode ? LangRu.ID : language, settings.Refusal()};
}

LANGID GetDefaultLanguage() { return ReadDefaultLanguage(true).Language; }

void StoreDefaultLanguage(LANGID aLanguageID) {
  if (GenAllMode) return;
  const LANGID language = NormalizeLanguage(aLanguageID);
  TSettingsFolder folder;
  TSettingsFile(folder).WriteInteger(kSection, kKey, language);
}
