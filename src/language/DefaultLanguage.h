// The machine-wide default language: "Settings.ini" in "HelmEquipment\" under
// the common application-data folder, section "ML", key "!DefaultLanguage".
#pragma once

#include <windows.h>

#include <string>

LANGID GetDefaultLanguage();
void StoreDefaultLanguage(LANGID aLanguageID);
std::wstring GetSettingsFileName();
