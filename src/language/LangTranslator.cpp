#include "LangTranslator.h"

#include "DialogTexts.h"
#include "SysUtils.h"

bool GenAllMode = false;
std::wstring LangFileName;

bool SetLanguage(LANGID) { return false; }

void LangTranslator_Initialization() {
  GenAllMode = FindCmdLineSwitch(L"GenAll", L"-/");
  InstallDialogTexts();
}

void LangTranslator_Finalization() {}
