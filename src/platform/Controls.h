// Controls: the windows of a form. Every control is a real child window, so
// the system and outside tools see its text and whether it shows. The ones we
// paint ourselves (labels, shapes, pictures) draw the layers beneath them as
// well, in their parent's order, so they look transparent without any help
// from the system; later controls lie on top of earlier ones.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Handles.h"

// What a control's window is made with; CreateParams overrides adjust it.
struct TCreateParams {
  std::wstring Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  std::wstring WinClassName;  // our own class, registered on first use with WindowClassStyle
  UINT WindowClassStyle = 0;  // CS_DROPSHADOW and the like
  bool SystemClass = false;   // WinClassName is the system's ("BUTTON"), not ours
};

class TWinControl;

class TControl : public TComponent {
public:
  explicit TControl(TComponent* aOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  // Puts the control on top of aParent's controls; its window follows.
  void SetParent(TWinControl* aParent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
  RECT BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool aVisible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  const std::wstring& Caption() const { return FCaption; }
  void SetCaption(const std::wstring& aCaption);

  // The control's font. While ParentFont holds it follows the parent's font;
  // changing any of its properties ends that.
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool aParentFont);

  // The background colour; while ParentColor holds, the parent's.
  TColor Color() const;
  void SetColor(TColor aColor);
  bool ParentColor() const { return FParentColor; }

  // The control's window, made on demand (the parent's first).
  HWND Handle();
  bool HandleAllocated() const { return static_cast<bool>(FHandle); }

  // Scales position, size and the control's own font by aMultiplier / aDivisor.
  virtual void ScaleBy(int aMultiplier, int aDivisor);

protected:
  friend class TWinControl;

  virtual void CreateParams(TCreateParams& aParams);
  virtual LRESULT WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam);
  // Whether the control draws itself through Paint.
  virtual bool IsPainted() const { return false; }
  // Draws the control in aRect, its bounds in the coordinates of aDC.
  virtual void Paint(HDC aDC, const RECT& aRect);
  // A click on a system control (BN_CLICKED).
  virtual void Click() {}
  virtual void CreateHandle();
  // Called after the window was made, before its children are.
  virtual void HandleCreated() {}
  virtual void VisibleChanged();
  virtual void FontChanged();
  // Moves and sizes the window after a change of bounds.
  virtual void BoundsChanged();
  void DestroyHandle();
  // Repaints the control's area, and with it every layer there.
  void Invalidate();
  // Sets the bounds without moving the window (the window has moved already).
  void UpdateBounds(int aLeft, int aTop, int aWidth, int aHeight);

private:
  static LRESULT CALLBACK WindowProc(HWND aWindow, UINT aMessage, WPARAM aWParam, LPARAM aLParam);
  void ParentFontChanged();

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  std::wstring FCaption;
  TFont FFont;
  bool FParentFont = true;
  bool FFollowingParent = false;  // the font is being copied from the parent
  TColor FColor = clBtnFace;
  bool FParentColor = true;
  bool FOwnClass = false;
  TOwnedWindow FHandle;
};

// A control that holds other controls: a form.
class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* aOwner);
  // Destroys the window with its children's windows, then frees the owned
  // components and lets go of the other children.
  ~TWinControl() override;

  // The child controls, the bottom one first.
  const std::vector<TControl*>& Controls() const { return FControls; }
  void ScaleBy(int aMultiplier, int aDivisor) override;

  // Paints the background and every painted child into aDC, in client
  // coordinates; system controls that are shown are printed over them.
  void PaintTo(HDC aDC);

protected:
  friend class TControl;

  void CreateHandle() override;
  LRESULT WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) override;
  void FontChanged() override;
  // Paints the background over aArea and then the painted children in order,
  // up to and with aTop (every one when null).
  void PaintLayers(HDC aDC, const RECT& aArea, const TControl* aTop) const;

private:
  void InsertControl(TControl* aControl);
  void RemoveControl(TControl* aControl);
  TControl* FindControl(HWND aWindow) const;
  // The children's windows are gone with this one's: their handles are let go of.
  void ForgetChildWindows();

  std::vector<TControl*> FControls;
  TOwnedGdiObject FBackground;  // the brush system controls are drawn on
};

// Builds a layout in code: a new control of type T named aName, owned by
// aParent (which frees it) and placed on it at its design position (96 pixels
// per inch).
template <typename T>
T* PlaceControl(TWinControl* aParent, const wchar_t* aName, int aLeft, int aTop, int aWidth, int aHeight) {
  T* control = new T(aParent);
  control->SetName(aName);
  control->SetParent(aParent);
  control->SetBounds(aLeft, aTop, aWidth, aHeight);
  return control;
}
