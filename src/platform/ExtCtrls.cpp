#include "ExtCtrls.h"

// TShape

TShape::TShape(TComponent* aOwner) : TControl(aOwner) {
  FBrush.SetOnChange([this] { Invalidate(); });
  FPen.SetOnChange([this] { Invalidate(); });
}

void TShape::Paint(HDC aDC, const RECT& aRect) {
  TOwnedGdiObject brush(CreateSolidBrush(ColorToRGB(FBrush.Color())));
  TOwnedGdiObject pen(CreatePen(PS_INSIDEFRAME, FPen.Width(), ColorToRGB(FPen.Color())));
  int saved = SaveDC(aDC);
  SelectObject(aDC, brush.Get());
  SelectObject(aDC, pen.Get());
  Rectangle(aDC, aRect.left, aRect.top, aRect.right, aRect.bottom);
  RestoreDC(aDC, saved);  // lets go of the pen and brush before they are deleted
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

void TImage::PictureChanged() {
  if (FAutoSize && !FPicture.Empty()) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
  Invalidate();
}

void TImage::Paint(HDC aDC, const RECT& aRect) {
  if (FStretch) {
    FPicture.Draw(aDC, aRect);
  } else {
    FPicture.Draw(aDC, {aRect.left, aRect.top, aRect.left + FPicture.Width(), aRect.top + FPicture.Height()});
  }
}
