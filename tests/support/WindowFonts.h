// The fonts that the program's windows are drawn with, and whether the prefix
// has them: a capture equals its reference picture only where the same font
// files drew both.
#pragma once

#include <string>

// Empty when the prefix has every font face the reference pictures were drawn
// with; otherwise which face is missing and how to get it.
std::wstring MissingWindowFonts();
