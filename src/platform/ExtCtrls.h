// Shapes and pictures.
#pragma once

#include "Controls.h"
#include "Picture.h"

// A rectangle filled with its brush and framed inside its bounds by its pen.
class TShape : public TControl {
public:
  explicit TShape(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TShape"; }

  TBrush& Brush() { return FBrush; }
  TPen& Pen() { return FPen; }

protected:
  bool IsPainted() const override { return true; }
  void Paint(HDC aDC, const RECT& aRect) override;

private:
  TBrush FBrush;
  TPen FPen;
};

// A picture, blended over what lies beneath it by its alpha channel; the
// alpha channel is always honoured, so there is no switch for transparency.
// Scaling the control scales the picture with it, so a layout keeps its
// proportions on a screen of any resolution.
class TImage : public TControl {
public:
  explicit TImage(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TImage"; }

  TPicture& Picture() { return FPicture; }
  // The control takes the picture's size whenever a picture is loaded.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool aAutoSize);
  // The picture fills the control; otherwise it keeps its own size, top left.
  bool Stretch() const { return FStretch; }
  void SetStretch(bool aStretch);
  void ScaleBy(int aMultiplier, int aDivisor) override;

protected:
  bool IsPainted() const override { return true; }
  void Paint(HDC aDC, const RECT& aRect) override;

private:
  void PictureChanged();
  // The picture's size as drawn: its own, scaled as the control was.
  int PictureWidth() const;
  int PictureHeight() const;

  TPicture FPicture;
  bool FAutoSize = false;
  bool FStretch = false;
  double FScale = 1.0;
};
