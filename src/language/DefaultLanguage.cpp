/*
 * Turns a stored integer, a command-line choice or nothing at all into one of two known languages,
 * and keeps the settings file in step with the result. Each value passes through
 * NormalizeLanguage, which falls back on the keyboard layouts that GKeyboardLayouts supplies. The
 * readers compare the normalized language with the raw integer and write only on a difference.
 * Generation mode overrides the answer last, so it does not reach the file.
 */
#include "DefaultLanguage.h"

#include "LangTranslator.h"
#include "SysUtils.h"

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

// The language a stored value stands for; a value that is no 16-bit
// identifier at all is as foreign as any other.
LANGID LanguageOfStored(int aStored) {
  // The range check comes before the cast because the cast drops high bits: 66585 (0x10419) would
  // become 0x0419 and pass for Russian. As 0 it matches neither language and gets the fallback.
  return NormalizeLanguage(aStored >= 0 && aStored <= 0xFFFF ? static_cast<LANGID>(aStored) : 0);
}

}  // namespace

TKeyboardLayoutsSource SetKeyboardLayoutsSource(TKeyboardLayoutsSource aSource) {
  TKeyboardLayoutsSource previous = GKeyboardLayouts;
  GKeyboardLayouts = aSource ? aSource : LoadedKeyboardLayouts;
  return previous;
}

bool HasRussianKeyboard(std::span<const HKL> aLayouts) {
  for (HKL layout : aLayouts) {
    // The high word varies with the layout, so it is masked off: 0xF0A80419 gives 0x0419.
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
  const LANGID language = LanguageOfStored(stored);
  // A missing value reads as 0, which equals no language, so it is written too. Text such as
  // "0x409" already reads as 1033 and stays as it is.
  if (aMayWrite && language != stored) settings.WriteInteger(kSection, kKey, language);
  return {GenAllMode ? LangRu.ID : language, settings.Refusal()};
}

LANGID GetDefaultLanguage() { return ReadDefaultLanguage(true).Language; }

TSettledLanguage SettleDefaultLanguage(std::optional<LANGID> aAsked, bool aMayWrite) {
  // Generation mode stores no choice; it still settles a foreign value.
  const bool storeAsked = aAsked && !GenAllMode;
  // 0 selects the machine's default, which stands unless the stored value is read below.
  TSettledLanguage settled{NormalizeLanguage(storeAsked ? *aAsked : 0), {}};
  try {
    // Every open of the folder and the file gives up at once on a program
    // that holds them, an opportunistic lock included: nothing here waits.
    TSettingsFolder folder(aMayWrite);
    TSettingsFile settings(folder);
    if (settings.Refused()) settled.Warnings.push_back(settings.Refusal() + L": not used");
    bool mustWrite = storeAsked;
    // mustWrite stays false here, so a file that could not be read is not overwritten with the
    // default.
    if (!storeAsked && settings.ReadError() != ERROR_SUCCESS) {
      settled.Warnings.push_back(L"the stored language is not read: " +
                                 EOSError(SettingsFolderPath() + L"Settings.ini", settings.ReadError()).Message());
    } else if (!storeAsked && !settings.Refused()) {
      const int stored = settings.Content().ReadInteger(kSection, kKey, 0);
      settled.Language = LanguageOfStored(stored);
      mustWrite = settled.Language != stored;
    }
    if (aMayWrite && mustWrite) {
      // Caught here, a failed write costs only a warning, and the language settled above is kept.
      try {
        settings.WriteInteger(kSection, kKey, settled.Language);
      } catch (const Exception& e) {
        settled.Warnings.push_back(L"the language " + std::to_wstring(settled.Language) + L" is not stored: " +
                                   e.Message());
      }
    }
  } catch (const Exception& e) {
    settled.Warnings.push_back(L"the settings are not used: " + e.Message());
  }
  if (GenAllMode) settled.Language = LangRu.ID;
  return settled;
}

void StoreDefaultLanguage(LANGID aLanguageID) {
  if (GenAllMode) return;
  const LANGID language = NormalizeLanguage(aLanguageID);
  TSettingsFolder folder;
  // The folder is declared first so that it outlives the temporary file object built on it.
  TSettingsFile(folder).WriteInteger(kSection, kKey, language);
}
