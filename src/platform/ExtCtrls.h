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

// A picture, blended over what lies beneath it by its alpha channel.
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

protected:
  bool IsPainted() const override { return true; }
  void Paint(HDC aDC, const RECT& aRect) override;

private:
  void PictureChanged();

  TPicture FPicture;
  bool FAutoSize = false;
  bool FStretch = false;
};
