/*
 * Ties control objects to Win32 windows and paints the see-through ones. A control placed on a
 * parent joins its bottom-to-top list and gets a window at once if the parent has one, otherwise
 * when the parent's is made. Windows of our own classes keep the object's pointer in
 * GWLP_USERDATA, through which messages reach WndProc; system controls are served by the messages
 * they send their parent. A painted control has its parent draw the background and the painted
 * layers up to itself. A parent's window takes its children's with it, so their handles are then
 * released, not destroyed.
 */
#include "Controls.h"

#include <algorithm>

#include "SysUtils.h"

namespace {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterOwnClass(const TCreateParams& aParams, WNDPROC aProc) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // The first control of a class name settles its style and procedure; later ones reuse that
  // registration, whatever WindowClassStyle they ask for.
  if (GetClassInfoExW(Instance(), aParams.WinClassName.c_str(), &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = aParams.WindowClassStyle;
  windowClass.lpfnWndProc = aProc;
  windowClass.hInstance = Instance();
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = aParams.WinClassName.c_str();
  if (!RegisterClassExW(&windowClass)) {
    DWORD error = GetLastError();
    if (error != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError(error);
  }
}

}  // namespace

// TControl

TControl::TControl(TComponent* aOwner) : TComponent(aOwner) {
  // Runs on changes to the font. One made while copying from the parent leaves ParentFont on; any
  // other means the control now has a font of its own.
  FFont.SetOnChange([this] {
    if (!FFollowingParent) FParentFont = false;
    FontChanged();
  });
}

TControl::~TControl() {
  DestroyHandle();
  // The parent's list holds plain pointers, so the control must leave it before its memory goes.
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* aParent) {
  if (aParent == FParent) return;
  if (FParent) {
    DestroyHandle();  // the window belongs to the old parent
    FParent->RemoveControl(this);
  }
  FParent = aParent;
  if (!FParent) return;
  FParent->InsertControl(this);
  // The font is taken over before the window exists, so CreateHandle sends the right one from the
  // start.
  ParentFontChanged();
  if (FParent->HandleAllocated()) CreateHandle();
}

void TControl::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  UpdateBounds(aLeft, aTop, aWidth, aHeight);
  BoundsChanged();
}

void TControl::UpdateBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  FLeft = aLeft;
  FTop = aTop;
  FWidth = aWidth;
  FHeight = aHeight;
}

void TControl::BoundsChanged() {
  if (FHandle) MoveWindow(FHandle.Get(), FLeft, FTop, FWidth, FHeight, TRUE);
}

void TControl::SetVisible(bool aVisible) {
  if (aVisible == FVisible) return;
  FVisible = aVisible;
  VisibleChanged();
}

void TControl::VisibleChanged() {
  // Hiding uncovers the layers beneath; the system repaints those windows.
  if (FHandle) ShowWindow(FHandle.Get(), FVisible ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetCaption(const std::wstring& aCaption) {
  FCaption = aCaption;
  if (FHandle) SetWindowTextW(FHandle.Get(), FCaption.c_str());
  Invalidate();
}

void TControl::SetParentFont(bool aParentFont) {
  FParentFont = aParentFont;
  // Turning ParentFont on copies the parent's font at once; turning it off changes nothing
  // visible, as the last copied font stays.
  ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  // Assign reports a change like any other; without this flag the callback would switch ParentFont
  // off and the control would stop following after its first copy.
  FFollowingParent = true;
  FFont.Assign(FParent->Font());
  FFollowingParent = false;
}

TColor TControl::Color() const { return FParentColor && FParent ? FParent->Color() : FColor; }

void TControl::SetColor(TColor aColor) {
  FColor = aColor;
  FParentColor = false;
  Invalidate();
}

HWND TControl::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle.Get();
}

void TControl::ScaleBy(int aMultiplier, int aDivisor) {
  // MulDiv rounds to the nearest integer: scaled by 120 / 96, a width of 75 gives 93.75 and
  // becomes 94. Repeated scaling therefore adds up rounding errors.
  SetBounds(MulDiv(FLeft, aMultiplier, aDivisor), MulDiv(FTop, aMultiplier, aDivisor),
            MulDiv(FWidth, aMultiplier, aDivisor), MulDiv(FHeight, aMultiplier, aDivisor));
  // A font taken from the parent is scaled there.
  if (!FParentFont) FFont.SetHeight(MulDiv(FFont.Height(), aMultiplier, aDivisor));
}

void TControl::CreateParams(TCreateParams& aParams) {
  aParams.Caption = FCaption;
  aParams.Style = WS_CHILD | WS_CLIPSIBLINGS | (FVisible ? WS_VISIBLE : 0);
  aParams.ExStyle = WS_EX_NOPARENTNOTIFY;
  aParams.X = FLeft;
  aParams.Y = FTop;
  aParams.Width = FWidth;
  aParams.Height = FHeight;
  aParams.WndParent = FParent ? FParent->Handle() : nullptr;
  aParams.WinClassName = ClassName();
}

void TControl::CreateHandle() {
  TCreateParams params;
  CreateParams(params);
  FOwnClass = !params.SystemClass;
  if (FOwnClass) RegisterOwnClass(params, WindowProc);
  // For our own classes the last argument hands this object to WindowProc, which attaches it at
  // WM_NCCREATE, so messages sent before CreateWindowExW returns already reach WndProc. System
  // classes keep their own procedure and get null.
  HWND window = CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                                params.X, params.Y, params.Width, params.Height, params.WndParent, nullptr, Instance(),
                                FOwnClass ? this : nullptr);
  if (!window) RaiseLastOSError(GetLastError());
  if (!FOwnClass) FHandle.Reset(window);  // our own windows were taken at WM_NCCREATE
  // The parent makes its children's windows in list order, so raising each new one to the top
  // gives the windows the same stacking as FControls.
  if (params.Style & WS_CHILD) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), FALSE);
  HandleCreated();
}

void TControl::DestroyHandle() {
  if (!FHandle) return;
  // Messages sent while the window goes find no object behind it any more.
  if (FOwnClass) SetWindowLongPtrW(FHandle.Get(), GWLP_USERDATA, 0);
  FHandle.Reset();
}

void TControl::Invalidate() {
  if (FParent && FHandle) {
    // The control's window covers whatever lies beneath it, so only the
    // window itself shows the change, and the painted controls above it that
    // overlap it, which draw it as one of their layers.
    RedrawWindow(FHandle.Get(), nullptr, nullptr, RDW_INVALIDATE | (IsPainted() ? 0 : RDW_ERASE));
    const RECT bounds = BoundsRect();
    const std::vector<TControl*>& siblings = FParent->FControls;
    // The search starts at this control because only those after it in the list lie above it.
    for (auto above = std::find(siblings.begin(), siblings.end(), this); above != siblings.end(); ++above) {
      TControl* sibling = *above;
      const RECT siblingBounds = sibling->BoundsRect();
      RECT overlap;
      if (sibling == this || !sibling->FHandle || !sibling->IsPainted() ||
          !IntersectRect(&overlap, &bounds, &siblingBounds))
        continue;
      // From the parent's coordinates to the sibling's: with the sibling at left 40, an overlap
      // from 50 to 60 becomes 10 to 20.
      OffsetRect(&overlap, -sibling->FLeft, -sibling->FTop);
      RedrawWindow(sibling->FHandle.Get(), &overlap, nullptr, RDW_INVALIDATE);
    }
  } else if (FParent && FParent->HandleAllocated()) {
    // Without a window of its own, the control can only have its area of the parent repainted.
    RECT bounds = BoundsRect();
    RedrawWindow(FParent->FHandle.Get(), &bounds, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else if (FHandle) {
    RedrawWindow(FHandle.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

void TControl::FontChanged() {
  if (!FHandle) return;
  SendMessageW(FHandle.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), FALSE);
  Invalidate();
}

void TControl::Paint(HDC, const RECT&) {}

LRESULT TControl::WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) {
  if (IsPainted()) {
    switch (aMessage) {
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT draws every layer
      case WM_NCHITTEST:
        // Passes the mouse on to the window beneath, so a painted control doesn't block clicks
        // meant for what it covers.
        return HTTRANSPARENT;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(FHandle.Get(), &paint);
        // For a control at (30, 20) the viewport origin becomes (-30, -20), which puts the
        // parent's point (30, 20) in this window's corner. Passing this as the top layer stops the
        // drawing here; painted controls higher up draw in their own windows.
        if (FParent) {
          SetViewportOrgEx(dc, -FLeft, -FTop, nullptr);  // draw in the parent's coordinates
          FParent->PaintLayers(dc, BoundsRect(), this);
        }
        EndPaint(FHandle.Get(), &paint);
        return 0;
      }
    }
  }
  return DefWindowProcW(FHandle.Get(), aMessage, aWParam, aLParam);
}

LRESULT CALLBACK TControl::WindowProc(HWND aWindow, UINT aMessage, WPARAM aWParam, LPARAM aLParam) {
  TControl* control;
  if (aMessage == WM_NCCREATE) {
    control = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(aLParam)->lpCreateParams);
    SetWindowLongPtrW(aWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->FHandle.Reset(aWindow);
  } else {
    control = reinterpret_cast<TControl*>(GetWindowLongPtrW(aWindow, GWLP_USERDATA));
  }
  // No object is attached to messages that come before WM_NCCREATE, nor to those sent after
  // DestroyHandle has cleared the pointer.
  if (!control) return DefWindowProcW(aWindow, aMessage, aWParam, aLParam);
  if (aMessage == WM_NCDESTROY) {
    // The system destroyed the window (a failed creation or its parent went).
    SetWindowLongPtrW(aWindow, GWLP_USERDATA, 0);
    // The handle is still needed while WndProc handles this last message. Afterwards it is
    // released rather than reset, because the window is already being destroyed.
    LRESULT result = control->WndProc(aMessage, aWParam, aLParam);
    control->FHandle.Release();
    return result;
  }
  return control->WndProc(aMessage, aWParam, aLParam);
}

// TWinControl

TWinControl::TWinControl(TComponent* aOwner) : TControl(aOwner) {}

TWinControl::~TWinControl() {
  // The window goes first, and the system takes the controls' windows with
  // it in one step; freed one by one from a window that shows, each would have
  // the system work out what shows anew and repaint what lay beneath it.
  if (HandleAllocated()) {
    DestroyHandle();
    // DestroyHandle has detached this object, so the WM_NCDESTROY case in WndProc does not run for
    // it and the children's handles must be dropped here.
    ForgetChildWindows();
  }
  // Must happen while FControls still exists: each owned control removes itself from its parent's
  // list as it dies. Children owned by someone else are only detached afterwards, not freed.
  DestroyComponents();
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

void TWinControl::ForgetChildWindows() {
  for (TControl* control : FControls) {
    control->FHandle.Release();
    // Windows nested deeper went in the same step, so the handles are dropped all the way down.
    if (auto* holder = dynamic_cast<TWinControl*>(control)) holder->ForgetChildWindows();
  }
}

void TWinControl::InsertControl(TControl* aControl) { FControls.push_back(aControl); }

void TWinControl::RemoveControl(TControl* aControl) {
  auto it = std::find(FControls.begin(), FControls.end(), aControl);
  if (it != FControls.end()) FControls.erase(it);
}

TControl* TWinControl::FindControl(HWND aWindow) const {
  for (TControl* control : FControls)
    if (control->FHandle.Get() == aWindow) return control;
  return nullptr;
}

void TWinControl::ScaleBy(int aMultiplier, int aDivisor) {
  // The parent goes first: when its own font is scaled, FontChanged passes the result to the
  // children that follow it, and their ScaleBy then leaves the font alone. The other order would
  // work from the old size.
  TControl::ScaleBy(aMultiplier, aDivisor);
  for (TControl* control : FControls) control->ScaleBy(aMultiplier, aDivisor);
}

void TWinControl::CreateHandle() {
  TControl::CreateHandle();
  // HandleCreated runs before this loop and may have placed controls, whose windows SetParent made
  // at once; those are skipped.
  for (TControl* control : FControls)
    if (!control->HandleAllocated()) control->CreateHandle();
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Each child that follows the font copies it, which calls its own FontChanged, so the change
  // travels down through nested parents.
  for (TControl* control : FControls) control->ParentFontChanged();
}

void TWinControl::PaintLayers(HDC aDC, const RECT& aArea, const TControl* aTop) const {
  TOwnedGdiObject background(CreateSolidBrush(ColorToRGB(Color())));
  FillRect(aDC, &aArea, static_cast<HBRUSH>(background.Get()));
  for (TControl* control : FControls) {
    RECT bounds = control->BoundsRect(), clip;
    if (control->Visible() && control->IsPainted() && IntersectRect(&clip, &bounds, &aArea)) {
      // Saving and restoring the context keeps one control's clipping and selected objects from
      // reaching the next layer.
      int saved = SaveDC(aDC);
      IntersectClipRect(aDC, clip.left, clip.top, clip.right, clip.bottom);
      control->Paint(aDC, bounds);
      RestoreDC(aDC, saved);
    }
    // Tested outside the condition above, so the loop also ends at aTop when that control is
    // hidden or outside the area.
    if (control == aTop) break;
  }
}

void TWinControl::PaintTo(HDC aDC) {
  // Without a window the control's full size stands in for the client area.
  RECT client{0, 0, Width(), Height()};
  if (HandleAllocated()) GetClientRect(FHandle.Get(), &client);
  PaintLayers(aDC, client, nullptr);
  for (TControl* control : FControls) {
    if (control->IsPainted() || !control->Visible() || !control->HandleAllocated()) continue;
    int saved = SaveDC(aDC);
    POINT origin;
    GetViewportOrgEx(aDC, &origin);
    // Added to the present origin rather than replacing it, so a shift the caller set is kept:
    // with an origin of 5, a control at left 30 prints from 35.
    SetViewportOrgEx(aDC, origin.x + control->Left(), origin.y + control->Top(), nullptr);
    SendMessageW(control->FHandle.Get(), WM_PRINT, reinterpret_cast<WPARAM>(aDC),
                 PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
    RestoreDC(aDC, saved);
  }
}

LRESULT TWinControl::WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) {
  switch (aMessage) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills what the children leave uncovered
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(FHandle.Get(), &paint);
      TOwnedGdiObject background(CreateSolidBrush(ColorToRGB(Color())));
      FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(background.Get()));
      EndPaint(FHandle.Get(), &paint);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // System controls draw their background in the form's colour.
      const COLORREF color = ColorToRGB(Color());
      LOGBRUSH current{};
      // The system goes on using the returned brush after this message, so it lives in a member.
      // It is replaced only when its colour no longer matches; otherwise each message would create
      // a new one.
      if (!FBackground || !GetObjectW(FBackground.Get(), sizeof(current), &current) || current.lbColor != color)
        FBackground.Reset(CreateSolidBrush(color));
      HDC dc = reinterpret_cast<HDC>(aWParam);
      SetBkColor(dc, color);
      if (TControl* control = FindControl(reinterpret_cast<HWND>(aLParam)))
        SetTextColor(dc, ColorToRGB(control->Font().Color()));
      return reinterpret_cast<LRESULT>(FBackground.Get());
    }
    case WM_COMMAND:
      // A null aLParam means the command came from a menu or an accelerator, not from a control.
      if (HIWORD(aWParam) == BN_CLICKED && aLParam) {
        if (TControl* control = FindControl(reinterpret_cast<HWND>(aLParam))) {
          control->Click();
          return 0;
        }
      }
      break;
    // Reached only when the system destroys the window itself, as DestroyHandle detaches the
    // object first. This window's own handle is released by WindowProc once this call returns.
    case WM_NCDESTROY:
      // The system has destroyed the children's windows before this one.
      for (TControl* control : FControls) control->FHandle.Release();
      break;
  }
  return TControl::WndProc(aMessage, aWParam, aLParam);
}
