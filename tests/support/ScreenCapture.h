// Pictures of what the screen shows, for tests that check a window's looks
// against a reference image: capture, PNG files through the system's imaging
// component, and a comparison with a tolerance.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct TPixels {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Bits;  // 0x00RRGGBB, rows top down

  bool Empty() const { return Bits.empty(); }
  COLORREF Pixel(int aX, int aY) const;
  // Whether some pixel of aArea differs from aColor by more than aTolerance in a channel.
  bool HasOtherThan(COLORREF aColor, const RECT& aArea, int aTolerance = 0) const;
};

// What the screen shows in aArea (screen coordinates), read from the screen's
// device context, so the window's program need not answer any message.
TPixels CaptureScreen(const RECT& aArea);
// aWindow's client area as the screen shows it.
TPixels CaptureClientArea(HWND aWindow);

// Saves as PNG, 24 bits per pixel; false on failure.
bool SavePng(const TPixels& aPixels, const std::wstring& aPath);
// Reads a PNG (or any format the system reads); empty when it cannot.
TPixels LoadPng(const std::wstring& aPath);

struct TPixelDifference {
  int Differing = 0;  // pixels with a channel further apart than the tolerance
  int Total = 0;
  int Largest = 0;  // the largest channel difference seen
};
// Compares two pictures of the same size pixel by pixel; pictures of
// different sizes differ in every pixel of the larger.
TPixelDifference ComparePixels(const TPixels& a, const TPixels& b, int aChannelTolerance);
