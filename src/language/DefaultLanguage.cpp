#include "DefaultLanguage.h"

#include <shlobj.h>

#include "LangTranslator.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

std::wstring GetSettingsFileName() {
  std::wstring folder = GetSpecialFolder(CSIDL_COMMON_APPDATA) + L"HelmEquipment\\";
  ForceDirectories(folder);
  return folder + L"Settings.ini";
}

LANGID GetDefaultLanguage() {
  if (GenAllMode) return LangRu.ID;
  return static_cast<LANGID>(GetPrivateProfileIntW(L"ML", L"!DefaultLanguage", LangRu.ID, GetSettingsFileName().c_str()));
}

void StoreDefaultLanguage(LANGID aLanguageID) {
  if (GenAllMode) return;
  WritePrivateProfileStringW(L"ML", L"!DefaultLanguage", std::to_wstring(aLanguageID).c_str(), GetSettingsFileName().c_str());
}
