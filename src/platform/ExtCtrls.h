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

// A bar that fills from the left as Position goes from 0 to Max: a one-pixel
// frame in FrameColor, the filled part in BarColor, the rest in the control's
// colour. Tools read the figures from its window text ("48210 of 200060").
class TProgressBar : public TControl {
public:
  explicit TProgressBar(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TProgressBar"; }

  int Position() const { return FPosition; }
  int Max() const { return FMax; }
  // Position is kept within 0 to aMax; the bar repaints only when the filled
  // width changes, so that frequent small steps cost nothing on the screen.
  void SetProgress(int aPosition, int aMax);
  void SetBarColor(TColor aColor);
  void SetFrameColor(TColor aColor);

protected:
  bool IsPainted() const override { return true; }
  void Paint(HDC aDC, const RECT& aRect) override;
  void CreateParams(TCreateParams& aParams) override;

private:
  std::wstring FiguresText() const;
  // The filled part's width inside the frame, in pixels.
  int FilledWidth(int aPosition, int aMax) const;

  int FPosition = 0;
  int FMax = 0;
  TColor FBarColor = clHighlight;
  TColor FFrameColor = clBtnShadow;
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
