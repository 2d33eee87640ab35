/*
 * Keeps the settings of fonts, brushes and pens and reports each change through an optional
 * callback. A font also caches a GDI object: its setters end in Changed, which drops it, and
 * Handle builds a new one from LogFont when next asked. Colours stay as given, system colours
 * included, until ColorToRGB resolves them.
 */
#include "Graphics.h"

COLORREF ColorToRGB(TColor aColor) {
  // A top byte of FF marks a system colour with its index in the low byte: 0xFF00000F asks
  // GetSysColor for 15. Other values just lose their top byte.
  if ((aColor & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(aColor & 0xFF));
  return aColor & 0x00FFFFFFu;
}

void TFont::SetName(const std::wstring& aName) {
  FName = aName;
  Changed();
}

void TFont::SetHeight(int aHeight) {
  FHeight = aHeight;
  Changed();
}

void TFont::SetStyle(TFontStyles aStyle) {
  FStyle = aStyle;
  Changed();
}

void TFont::SetColor(TColor aColor) {
  FColor = aColor;
  Changed();
}

void TFont::SetCharset(BYTE aCharset) {
  FCharset = aCharset;
  Changed();
}

void TFont::SetPitch(TFontPitch aPitch) {
  FPitch = aPitch;
  Changed();
}

void TFont::SetQuality(TFontQuality aQuality) {
  FQuality = aQuality;
  Changed();
}

void TFont::Assign(const TFont& aSource) {
  FName = aSource.FName;
  FHeight = aSource.FHeight;
  FStyle = aSource.FStyle;
  FColor = aSource.FColor;
  FCharset = aSource.FCharset;
  FPitch = aSource.FPitch;
  FQuality = aSource.FQuality;
  // Called once for the seven copied fields, so the listener hears one change; the listener itself
  // is not copied.
  Changed();
}

LOGFONTW TFont::LogFont() const {
  LOGFONTW font{};
  font.lfHeight = FHeight;
  font.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (FStyle & fsItalic) ? TRUE : FALSE;
  font.lfUnderline = (FStyle & fsUnderline) ? TRUE : FALSE;
  font.lfStrikeOut = (FStyle & fsStrikeOut) ? TRUE : FALSE;
  font.lfCharSet = FCharset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = static_cast<BYTE>(FQuality);  // the enumeration follows the system's values
  font.lfPitchAndFamily = FPitch == fpVariable ? VARIABLE_PITCH : FPitch == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
  // Copies at most 31 characters and the terminator; a longer name is cut.
  lstrcpynW(font.lfFaceName, FName.c_str(), LF_FACESIZE);
  return font;
}

HFONT TFont::Handle() const {
  if (!FHandle) {
    LOGFONTW font = LogFont();
    FHandle.Reset(CreateFontIndirectW(&font));
  }
  return static_cast<HFONT>(FHandle.Get());
}

void TFont::Changed() {
  // Goes before the callback, so a listener that asks for Handle gets the new font.
  FHandle.Reset();
  if (FOnChange) FOnChange();
}

void TBrush::SetColor(TColor aColor) {
  FColor = aColor;
  if (FOnChange) FOnChange();
}

void TPen::SetColor(TColor aColor) {
  FColor = aColor;
  if (FOnChange) FOnChange();
}

void TPen::SetWidth(int aWidth) {
  FWidth = aWidth;
  if (FOnChange) FOnChange();
}

int ScreenPixelsPerInch() {
  TWindowDC screen(nullptr);
  int pixelsPerInch = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return pixelsPerInch > 0 ? pixelsPerInch : kDesignPixelsPerInch;
}
