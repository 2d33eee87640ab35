// The standard message dialog: a text, a caption and one OK button whose
// caption is the translatable SMsgDlgOK, without an icon, centred on the screen.
#pragma once

#include <string>

// Shows the dialog modally and returns when the user closes it (IDOK).
int ShowMessageDialog(const std::wstring& aText, const std::wstring& aCaption);
