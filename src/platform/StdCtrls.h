// Labels, check boxes and buttons.
#pragma once

#include <functional>

#include "Controls.h"

// Text painted over whatever lies beneath it on the form. A label keeps the
// size it is given; the text is cut at its edges.
class TLabel : public TControl {
public:
  explicit TLabel(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TLabel"; }
  std::vector<TTextProperty> TextProperties() override;

  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool aWordWrap);
  // Without it the label fills its area with its colour first.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool aTransparent);

protected:
  bool IsPainted() const override { return true; }
  void Paint(HDC aDC, const RECT& aRect) override;

private:
  bool FWordWrap = false;
  bool FTransparent = false;
};

// The system's check box, its text wrapped over several lines when asked.
class TCheckBox : public TControl {
public:
  explicit TCheckBox(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TCheckBox"; }
  std::vector<TTextProperty> TextProperties() override;

  bool Checked() const;
  void SetChecked(bool aChecked);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool aWordWrap) { FWordWrap = aWordWrap; }

protected:
  void CreateParams(TCreateParams& aParams) override;
  void HandleCreated() override;
  void Click() override;

private:
  bool FChecked = false;
  bool FWordWrap = false;
};

// The results a button hands its form; the values of the system's IDOK...
enum TModalResult : int { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL };

// The system's push button. A button with a modal result closes its form with it.
class TButton : public TControl {
public:
  explicit TButton(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TButton"; }
  std::vector<TTextProperty> TextProperties() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool aDefault) { FDefault = aDefault; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult aModalResult) { FModalResult = aModalResult; }
  void SetOnClick(TNotifyEvent aOnClick) { FOnClick = std::move(aOnClick); }
  void Click() override;

protected:
  void CreateParams(TCreateParams& aParams) override;

private:
  bool FDefault = false;
  TModalResult FModalResult = mrNone;
  TNotifyEvent FOnClick;
};

// The Caption property of a control, for TextProperties.
TTextProperty CaptionProperty(TControl& aControl);
