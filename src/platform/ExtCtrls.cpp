/*
 * Implements three controls that paint themselves with GDI: a framed rectangle, a progress bar and
 * a picture. Setters and change callbacks store the new state and call Invalidate, and Paint later
 * draws from that state alone. The progress bar also mirrors its figures in the window text, and
 * the picture control carries a scale factor that its drawing and automatic sizing share.
 */
#include "ExtCtrls.h"

// TShape

TShape::TShape(TComponent* aOwner) : TControl(aOwner) {
  FBrush.SetOnChange([this] { Invalidate(); });
  FPen.SetOnChange([this] { Invalidate(); });
}

void TShape::Paint(HDC aDC, const RECT& aRect) {
  TOwnedGdiObject brush(CreateSolidBrush(ColorToRGB(FBrush.Color())));
  // PS_INSIDEFRAME keeps a pen wider than one pixel within the rectangle instead of centring it on
  // the edge.
  TOwnedGdiObject pen(CreatePen(PS_INSIDEFRAME, FPen.Width(), ColorToRGB(FPen.Color())));
  int saved = SaveDC(aDC);
  SelectObject(aDC, brush.Get());
  SelectObject(aDC, pen.Get());
  Rectangle(aDC, aRect.left, aRect.top, aRect.right, aRect.bottom);
  RestoreDC(aDC, saved);  // lets go of the pen and brush before they are deleted
}

// TProgressBar

TProgressBar::TProgressBar(TComponent* aOwner) : TControl(aOwner) {}

int TProgressBar::FilledWidth(int aPosition, int aMax) const {
  const int inside = Width() - 2;
  if (aMax <= 0 || inside <= 0) return 0;
  // Multiplied in 64 bits before dividing, since pixels times position can exceed an int. With 98
  // pixels inside, 48210 of 200060 gives 23, rounded down.
  return static_cast<int>(static_cast<long long>(inside) * aPosition / aMax);
}

void TProgressBar::SetProgress(int aPosition, int aMax) {
  if (aMax < 0) aMax = 0;
  // Relies on aMax being at least 0 by now: 7 of 5 becomes 5 of 5, and a negative maximum ends as
  // 0 of 0.
  aPosition = aPosition < 0 ? 0 : aPosition > aMax ? aMax : aPosition;
  if (aPosition == FPosition && aMax == FMax) return;
  // Must be compared before the fields are overwritten. With 98 pixels inside, going from 500 to
  // 505 of 1000 stays at 49 and needs no repaint.
  const bool repaint = FilledWidth(aPosition, aMax) != FilledWidth(FPosition, FMax);
  FPosition = aPosition;
  FMax = aMax;
  // The text changes even when the bar does not; before the window exists, CreateParams supplies
  // it instead.
  if (HandleAllocated()) SetWindowTextW(Handle(), FiguresText().c_str());
  if (repaint) Invalidate();
}

std::wstring TProgressBar::FiguresText() const { return std::to_wstring(FPosition) + L" of " + std::to_wstring(FMax); }

void TProgressBar::CreateParams(TCreateParams& aParams) {
  TControl::CreateParams(aParams);
  aParams.Caption = FiguresText();
}

void TProgressBar::SetBarColor(TColor aColor) {
  FBarColor = aColor;
  Invalidate();
}

void TProgressBar::SetFrameColor(TColor aColor) {
  FFrameColor = aColor;
  Invalidate();
}

void TProgressBar::Paint(HDC aDC, const RECT& aRect) {
  TOwnedGdiObject frame(CreateSolidBrush(ColorToRGB(FFrameColor)));
  TOwnedGdiObject bar(CreateSolidBrush(ColorToRGB(FBarColor)));
  TOwnedGdiObject rest(CreateSolidBrush(ColorToRGB(Color())));
  FrameRect(aDC, &aRect, static_cast<HBRUSH>(frame.Get()));
  RECT inside{aRect.left + 1, aRect.top + 1, aRect.right - 1, aRect.bottom - 1};
  RECT filled = inside;
  filled.right = inside.left + FilledWidth(FPosition, FMax);
  FillRect(aDC, &filled, static_cast<HBRUSH>(bar.Get()));
  // The rest starts where the filled part ends, so no pixel is painted in both colours and the bar
  // does not flicker between them.
  inside.left = filled.right;
  FillRect(aDC, &inside, static_cast<HBRUSH>(rest.Get()));
}

// TImage

TImage::TImage(TComponent* aOwner) : TControl(aOwner) {
  FPicture.SetOnChange([this] { PictureChanged(); });
}

void TImage::SetAutoSize(bool aAutoSize) {
  FAutoSize = aAutoSize;
  PictureChanged();
}

void TImage::SetStretch(bool aStretch) {
  FStretch = aStretch;
  Invalidate();
}

void TImage::ScaleBy(int aMultiplier, int aDivisor) {
  TControl::ScaleBy(aMultiplier, aDivisor);
  // FScale comes first so that the arithmetic is in double: 3 over 2 gives 1.5, where dividing the
  // two ints first would give 1. Successive scalings multiply up.
  FScale = FScale * aMultiplier / aDivisor;
}

// Adding 0.5 rounds to the nearest pixel: 33 pixels at 1.5 become 50.
int TImage::PictureWidth() const { return static_cast<int>(FPicture.Width() * FScale + 0.5); }

int TImage::PictureHeight() const { return static_cast<int>(FPicture.Height() * FScale + 0.5); }

void TImage::PictureChanged() {
  // Without a picture the bounds stay as they are, rather than collapsing to nothing.
  if (FAutoSize && !FPicture.Empty()) SetBounds(Left(), Top(), PictureWidth(), PictureHeight());
  Invalidate();
}

void TImage::Paint(HDC aDC, const RECT& aRect) {
  if (FStretch) {
    FPicture.Draw(aDC, aRect);
  } else {
    FPicture.Draw(aDC, {aRect.left, aRect.top, aRect.left + PictureWidth(), aRect.top + PictureHeight()});
  }
}
