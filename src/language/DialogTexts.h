// The standard dialogs' texts in Russian, registered for translation.
#pragma once

#include <string_view>

#include "ResourceStrings.h"

// Makes aText the current text of aResString and registers it under aIdent.
void SetDialogText(TResourceString* aResString, const wchar_t* aText, std::wstring_view aIdent);
// Gives the 34 dialog texts their Russian wording and registers them, in order.
void InstallDialogTexts();
