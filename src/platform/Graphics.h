// Colours, fonts, brushes and pens of the controls, and the screen's
// resolution that layouts given at 96 pixels per inch are scaled to.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Handles.h"

// An RGB value as COLORREF, or a system colour: 0xFF000000 | COLOR_xxx.
using TColor = uint32_t;
inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clBtnFace = 0xFF000000u | COLOR_BTNFACE;
inline constexpr TColor clWindowText = 0xFF000000u | COLOR_WINDOWTEXT;
inline constexpr TColor clHighlight = 0xFF000000u | COLOR_HIGHLIGHT;
inline constexpr TColor clBtnShadow = 0xFF000000u | COLOR_BTNSHADOW;
// The RGB value a colour stands for now.
COLORREF ColorToRGB(TColor aColor);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // TFontStyle flags
enum TFontPitch { fpDefault, fpVariable, fpFixed };
// How glyph edges are smoothed, in the order of the system's quality values.
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };

class TFont {
public:
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  const std::wstring& Name() const { return FName; }
  void SetName(const std::wstring& aName);
  // Negative: the character height in pixels, as in a LOGFONT.
  int Height() const { return FHeight; }
  void SetHeight(int aHeight);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles aStyle);
  TColor Color() const { return FColor; }
  void SetColor(TColor aColor);
  BYTE Charset() const { return FCharset; }
  void SetCharset(BYTE aCharset);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch aPitch);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality aQuality);

  // Takes every property of aSource.
  void Assign(const TFont& aSource);
  // The GDI font, made on first use and made again after a change.
  HFONT Handle() const;
  LOGFONTW LogFont() const;
  // Called after every change; the control that uses the font repaints.
  void SetOnChange(std::function<void()> aOnChange) { FOnChange = std::move(aOnChange); }

private:
  void Changed();

  std::wstring FName = L"Tahoma";
  int FHeight = -11;  // 8 points at 96 pixels per inch
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  BYTE FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  TFontQuality FQuality = fqDefault;
  mutable TOwnedGdiObject FHandle;
  std::function<void()> FOnChange;
};

class TBrush {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor aColor);
  void SetOnChange(std::function<void()> aOnChange) { FOnChange = std::move(aOnChange); }

private:
  TColor FColor = clWhite;
  std::function<void()> FOnChange;
};

class TPen {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor aColor);
  int Width() const { return FWidth; }
  void SetWidth(int aWidth);
  void SetOnChange(std::function<void()> aOnChange) { FOnChange = std::move(aOnChange); }

private:
  TColor FColor = clBlack;
  int FWidth = 1;
  std::function<void()> FOnChange;
};

// The resolution layouts are given in.
inline constexpr int kDesignPixelsPerInch = 96;
// The screen's logical resolution, as the system reports it to this process,
// unless a resolution was chosen with SetScreenPixelsPerInch.
int ScreenPixelsPerInch();
// Makes ScreenPixelsPerInch report aPixelsPerInch, so that forms can be laid
// out for a screen other than this one; 0 goes back to the system's.
void SetScreenPixelsPerInch(int aPixelsPerInch);
