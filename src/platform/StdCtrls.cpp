/*
 * Implements a painted label and two wrappers of the system's BUTTON window class. The label draws
 * itself from its caption, font and colour, while the check box and button only add styles to the
 * base class's parameters and leave drawing to the system. State is kept in fields, so it can be
 * set before a window exists.
 */
#include "StdCtrls.h"

#include "Forms.h"

// Both functions hold a reference to the control, so the property must not be used after the
// control is gone.
TTextProperty CaptionProperty(TControl& aControl) {
  return {L"Caption", [&aControl] { return aControl.Caption(); },
          [&aControl](const std::wstring& aText) { aControl.SetCaption(aText); }};
}

// TLabel

TLabel::TLabel(TComponent* aOwner) : TControl(aOwner) {}

std::vector<TTextProperty> TLabel::TextProperties() { return {CaptionProperty(*this)}; }

void TLabel::SetWordWrap(bool aWordWrap) {
  FWordWrap = aWordWrap;
  Invalidate();
}

void TLabel::SetTransparent(bool aTransparent) {
  FTransparent = aTransparent;
  Invalidate();
}

void TLabel::Paint(HDC aDC, const RECT& aRect) {
  if (!FTransparent) {
    TOwnedGdiObject brush(CreateSolidBrush(ColorToRGB(Color())));
    FillRect(aDC, &aRect, static_cast<HBRUSH>(brush.Get()));
  }
  SelectObject(aDC, Font().Handle());
  SetTextColor(aDC, ColorToRGB(Font().Color()));
  // Keeps DrawTextW from filling the background behind the letters, which would cover what a
  // transparent label should show.
  SetBkMode(aDC, TRANSPARENT);
  RECT area = aRect;
  DrawTextW(aDC, Caption().c_str(), static_cast<int>(Caption().size()), &area,
            DT_LEFT | DT_TOP | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0));
}

// TCheckBox

TCheckBox::TCheckBox(TComponent* aOwner) : TControl(aOwner) {}

std::vector<TTextProperty> TCheckBox::TextProperties() { return {CaptionProperty(*this)}; }

void TCheckBox::CreateParams(TCreateParams& aParams) {
  TControl::CreateParams(aParams);
  aParams.WinClassName = L"BUTTON";
  aParams.SystemClass = true;
  aParams.Style |= BS_AUTOCHECKBOX | WS_TABSTOP | (FWordWrap ? BS_MULTILINE : 0);
}

// Passes on a state that SetChecked stored before there was a window to receive it.
void TCheckBox::HandleCreated() { SendMessageW(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0); }

bool TCheckBox::Checked() const {
  return FChecked;
}

void TCheckBox::SetChecked(bool aChecked) {
  FChecked = aChecked;
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::Click() {
  // The system has ticked or cleared the box already; keep the field in step.
  FChecked = SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// TButton

TButton::TButton(TComponent* aOwner) : TControl(aOwner) {}

std::vector<TTextProperty> TButton::TextProperties() { return {CaptionProperty(*this)}; }

void TButton::CreateParams(TCreateParams& aParams) {
  TControl::CreateParams(aParams);
  aParams.WinClassName = L"BUTTON";
  aParams.SystemClass = true;
  aParams.Style |= (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
}

void TButton::Click() {
  // The handler runs before FModalResult is read, so it can still change the outcome: setting
  // mrNone there leaves the form's modal result untouched.
  if (FOnClick) FOnClick(this);
  if (FModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
}
