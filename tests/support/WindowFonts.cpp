#include "WindowFonts.h"

#include <windows.h>

#include <vector>

#include "Handles.h"

namespace {

struct TWindowFont {
  const wchar_t* Face;
  LONG Weight;
  const wchar_t* Name;  // as a reader knows it
  const wchar_t* File;  // Wine's own copy, from the package fonts-wine
};

// Tahoma for the forms' texts and the message boxes, Tahoma Bold for the
// splash window's heading.
constexpr TWindowFont kWindowFonts[] = {
    {L"Tahoma", FW_NORMAL, L"Tahoma", L"tahoma.ttf"},
    {L"Tahoma", FW_BOLD, L"Tahoma Bold", L"tahomabd.ttf"},
};

int CALLBACK CollectWeight(const LOGFONTW* aFont, const TEXTMETRICW*, DWORD, LPARAM aWeights) {
  reinterpret_cast<std::vector<LONG>*>(aWeights)->push_back(aFont->lfWeight);
  return 1;
}

// The weights of the faces installed under aFace with Cyrillic letters. A
// face the system would only substitute is not listed.
std::vector<LONG> InstalledWeights(const wchar_t* aFace) {
  std::vector<LONG> weights;
  TWindowDC screen(nullptr);
  LOGFONTW wanted{};
  wanted.lfCharSet = RUSSIAN_CHARSET;
  lstrcpynW(wanted.lfFaceName, aFace, LF_FACESIZE);
  EnumFontFamiliesExW(screen.Get(), &wanted, CollectWeight, reinterpret_cast<LPARAM>(&weights), 0);
  return weights;
}

}  // namespace

std::wstring MissingWindowFonts() {
  std::wstring missing;
  for (const TWindowFont& font : kWindowFonts) {
    const std::vector<LONG> weights = InstalledWeights(font.Face);
    bool found = false;
    for (LONG weight : weights) found = found || weight == font.Weight;
    if (found) continue;
    missing += std::wstring(L"The font ") + font.Name +
               L" is not installed in this prefix, so the window is drawn with another face and cannot match "
               L"its reference picture. Install Wine's fonts (Debian package fonts-wine; scripts/setup.sh does) "
               L"and copy " +
               font.File + L" from /usr/share/wine/fonts into the prefix's C:\\windows\\Fonts (scripts/test.sh does).\n";
  }
  return missing;
}
