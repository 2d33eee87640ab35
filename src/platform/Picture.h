// Pictures of the forms: PNG with an alpha channel (or any format the system's
// imaging component reads), decoded once and drawn blended over what lies below.
// A picture can also be kept in the form a decode leaves in memory (see
// SaveToStoredForm), which loads by a copy, without the imaging component.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Handles.h"
#include "ResourceStrings.h"

extern TResourceString SResNotFound;   // "Resource %s not found"
extern TResourceString SInvalidImage;  // "Invalid image. %s"

class TPicture {
public:
  TPicture() = default;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // Reads the data resource (RCDATA) named aName of aModule (null: the program).
  void LoadFromResourceName(HMODULE aModule, const std::wstring& aName);
  // Decodes an encoded picture, or copies one in the stored form; raises and
  // keeps the old picture on failure.
  void LoadFromMemory(const void* aData, size_t aSize);
  // The picture in the stored form: a BITMAPINFOHEADER of a 32-bit top-down
  // bitmap without compression, then its rows of premultiplied BGRA pixels,
  // exactly as drawn. Empty for an empty picture.
  std::vector<BYTE> SaveToStoredForm() const;

  bool Empty() const { return !FBitmap; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Draws the picture stretched to aRect, blended by its alpha channel.
  void Draw(HDC aDC, const RECT& aRect) const;

  void SetOnChange(std::function<void()> aOnChange) { FOnChange = std::move(aOnChange); }

private:
  TOwnedGdiObject FBitmap;  // 32-bit, premultiplied alpha, as blending wants it
  int FWidth = 0;
  int FHeight = 0;
  std::function<void()> FOnChange;
};
