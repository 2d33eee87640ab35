/*
 * Paints a form once into a 32-bit bitmap and answers questions about its colours from the
 * bitmap's memory. FBits points into FBitmap and is valid only as long as that lives.
 */
#include "FormSnapshot.h"

TFormSnapshot::TFormSnapshot(TCustomForm& aForm) : FWidth(aForm.ClientWidth()) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = aForm.ClientWidth();
  info.bmiHeader.biHeight = -aForm.ClientHeight();  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  FBitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  FBits = static_cast<const DWORD*>(bits);
  TOwnedMemoryDC dc(CreateCompatibleDC(nullptr));
  HGDIOBJ old = SelectObject(dc.Get(), FBitmap.Get());
  aForm.PaintTo(dc.Get());
  // GDI may still hold drawing calls in its batch. They must be carried out before the bits are
  // read directly.
  GdiFlush();
  SelectObject(dc.Get(), old);
}

COLORREF TFormSnapshot::Pixel(int aX, int aY) const {
  // The bitmap has blue in the lowest byte and COLORREF has red there: 0x00FF0000 becomes RGB(255,
  // 0, 0).
  const DWORD bgr = FBits[aY * FWidth + aX];
  return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

bool TFormSnapshot::Contains(COLORREF aColor, const RECT& aArea) const {
  for (int y = aArea.top; y < aArea.bottom; ++y)
    for (int x = aArea.left; x < aArea.right; ++x)
      if (Pixel(x, y) == aColor) return true;
  return false;
}

// An area without pixels gives true here and false in Contains.
bool TFormSnapshot::AllOf(COLORREF aColor, const RECT& aArea) const {
  for (int y = aArea.top; y < aArea.bottom; ++y)
    for (int x = aArea.left; x < aArea.right; ++x)
      if (Pixel(x, y) != aColor) return false;
  return true;
}
