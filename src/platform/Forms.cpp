/*
 * Creates, sizes, scales, shows and hides top-level windows, and lists their texts under keys. The
 * client size is what a form keeps: CreateParams turns it into an outer size when the window is
 * made, and BoundsChanged does so again for a window that exists. Visibility runs from the visible
 * flag through VisibleChanged to the window, which is made on first need. Closing only hides, so a
 * form can be shown again until it is freed.
 */
#include "Forms.h"

#include "Application.h"

TCustomForm::TCustomForm(TComponent* aOwner) : TWinControl(aOwner) {
  SetVisible(false);
  SetColor(clBtnFace);
  SetParentFont(false);  // a form has no parent to take a font from
  Application().AddForm(this);
}

TCustomForm::~TCustomForm() { Application().RemoveForm(this); }

void TCustomForm::AfterConstruction() {
  const int screen = ScreenPixelsPerInch();
  // Runs before DoCreate so that the creation handler meets the scaled layout; at 144 pixels per
  // inch a client width of 200 becomes 200 * 144 / 96 = 300.
  if (FScaled && screen != FPixelsPerInch) ScaleBy(screen, FPixelsPerInch);
  DoCreate();
}

void TCustomForm::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

std::vector<TTextProperty> TCustomForm::TextProperties() { return {CaptionProperty(*this)}; }

void TCustomForm::SetClientSize(int aWidth, int aHeight) {
  FClientWidth = aWidth;
  FClientHeight = aHeight;
  BoundsChanged();
}

void TCustomForm::ScaleBy(int aMultiplier, int aDivisor) {
  // The form keeps its place; its client area, font and controls scale.
  FClientWidth = MulDiv(FClientWidth, aMultiplier, aDivisor);
  FClientHeight = MulDiv(FClientHeight, aMultiplier, aDivisor);
  if (!ParentFont()) Font().SetHeight(MulDiv(Font().Height(), aMultiplier, aDivisor));
  for (TControl* control : Controls()) control->ScaleBy(aMultiplier, aDivisor);
  BoundsChanged();
}

void TCustomForm::SetModalResult(TModalResult aModalResult) {
  // Stored before Close, so that whatever runs on hiding can already read it; mrNone only resets
  // the result and leaves the form open.
  FModalResult = aModalResult;
  if (FModalResult != mrNone) Close();
}

void TCustomForm::CreateParams(TCreateParams& aParams) {
  TWinControl::CreateParams(aParams);
  aParams.Style = WS_POPUP | WS_CLIPCHILDREN;  // shown by CreateHandle once complete
  aParams.ExStyle = 0;
  if (FBorderStyle == bsDialog) {
    aParams.Style |= WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    aParams.ExStyle |= WS_EX_DLGMODALFRAME;
  }
  aParams.WndParent = nullptr;
  RECT frame{0, 0, FClientWidth, FClientHeight};
  AdjustWindowRectEx(&frame, aParams.Style, FALSE, aParams.ExStyle);
  aParams.Width = frame.right - frame.left;
  aParams.Height = frame.bottom - frame.top;
  if (FPosition == poScreenCenter) {
    aParams.X = (GetSystemMetrics(SM_CXSCREEN) - aParams.Width) / 2;
    aParams.Y = (GetSystemMetrics(SM_CYSCREEN) - aParams.Height) / 2;
  }
  UpdateBounds(aParams.X, aParams.Y, aParams.Width, aParams.Height);
}

void TCustomForm::BoundsChanged() {
  if (!HandleAllocated()) return;
  RECT frame{0, 0, FClientWidth, FClientHeight};
  // The styles come from the window itself, so a border style set after it was made does not enter
  // the sum.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int left = Left(), top = Top();
  // A new size moves the corner too: on a screen 1920 wide, growing from 200 to 300 moves left
  // from 860 to 810.
  if (FPosition == poScreenCenter) {
    left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  UpdateBounds(left, top, width, height);
  SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A window that shows while its controls are made in it has the system work
// out anew, for every control, what shows and what to repaint; a hidden one
// has none of that.
void TCustomForm::CreateHandle() {
  TWinControl::CreateHandle();
  if (Visible()) ShowWindow(Handle(), SW_SHOWNORMAL);
}

void TCustomForm::VisibleChanged() {
  if (!HandleAllocated()) {
    if (Visible()) Handle();  // made, and shown once complete
  } else {
    ShowWindow(Handle(), Visible() ? SW_SHOWNORMAL : SW_HIDE);
  }
}

LRESULT TCustomForm::WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) {
  // Kept from the inherited handling, as the system's default for WM_CLOSE destroys the window.
  if (aMessage == WM_CLOSE) {
    Close();
    return 0;
  }
  return TWinControl::WndProc(aMessage, aWParam, aLParam);
}

TCustomForm* GetParentForm(TControl* aControl) {
  while (aControl) {
    if (auto* form = dynamic_cast<TCustomForm*>(aControl)) return form;
    aControl = aControl->Parent();
  }
  return nullptr;
}

namespace {

void CollectTextProperties(TComponent& aComponent, const std::wstring& aPath, std::vector<TFormTextProperty>& aList) {
  // The key must come first: braces evaluate left to right, and property.Name cannot be relied on
  // once property is moved.
  for (TTextProperty& property : aComponent.TextProperties())
    aList.push_back({aPath + L"." + property.Name, std::move(property)});
  // A component without a name takes all it owns out of the list, named or not.
  for (TComponent* component : aComponent.Components())
    if (!component->Name().empty()) CollectTextProperties(*component, aPath + L"." + component->Name(), aList);
}

}  // namespace

std::vector<TFormTextProperty> FormTextProperties(TCustomForm& aForm) {
  std::vector<TFormTextProperty> list;
  CollectTextProperties(aForm, aForm.ClassName(), list);
  return list;
}
