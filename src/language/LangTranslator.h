// The language manager, the translating form base and language-file generation.
#pragma once

#include <windows.h>

#include <string>

struct TLangInfo {
  LANGID ID;
  const wchar_t* Code;
};
inline constexpr TLangInfo LangRu{0x0419, L"ru"};
inline constexpr TLangInfo LangEn{0x0409, L"en"};

// True when the command line holds "GenAll" (with "-" or "/"); fixed at start-up.
extern bool GenAllMode;
// The generated language file: the program's own path with ".lang".
extern std::wstring LangFileName;

// Makes aLanguageID current; a language the manager does not have changes
// nothing. True when the language is current afterwards.
bool SetLanguage(LANGID aLanguageID);

void LangTranslator_Initialization();
void LangTranslator_Finalization();
