// A form painted into a 32-bit bitmap of its client size, for pixel checks.
#pragma once

#include <windows.h>

#include "Forms.h"
#include "Handles.h"

class TFormSnapshot {
public:
  explicit TFormSnapshot(TCustomForm& aForm);
  COLORREF Pixel(int aX, int aY) const;
  // Whether some pixel of aArea has aColor; whether every pixel of it has.
  bool Contains(COLORREF aColor, const RECT& aArea) const;
  bool AllOf(COLORREF aColor, const RECT& aArea) const;

private:
  int FWidth;
  TOwnedGdiObject FBitmap;
  const DWORD* FBits = nullptr;
};
