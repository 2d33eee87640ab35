// Forms: top-level windows laid out at 96 pixels per inch and built in two
// phases. The constructor creates the controls; AfterConstruction, which the
// application runs next (TApplication::CreateForm), scales the layout to the
// screen and runs the creation handler. Classes derived from a form override
// AfterConstruction to act on the finished form and call the inherited first.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"
#include "StdCtrls.h"

enum TFormBorderStyle { bsNone, bsDialog };
enum TPosition { poDesigned, poScreenCenter };

class TCustomForm : public TWinControl {
public:
  // Joins the application's list of forms; hidden until shown.
  explicit TCustomForm(TComponent* aOwner);
  ~TCustomForm() override;

  virtual void AfterConstruction();

  std::vector<TTextProperty> TextProperties() override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle aBorderStyle) { FBorderStyle = aBorderStyle; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition aPosition) { FPosition = aPosition; }
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  void SetClientSize(int aWidth, int aHeight);
  // The resolution the layout is given in, and whether it is scaled to the screen's.
  int PixelsPerInch() const { return FPixelsPerInch; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool aScaled) { FScaled = aScaled; }
  void ScaleBy(int aMultiplier, int aDivisor) override;

  // The creation handler, run by AfterConstruction once the layout is scaled.
  void SetOnCreate(TNotifyEvent aOnCreate) { FOnCreate = std::move(aOnCreate); }

  TModalResult ModalResult() const { return FModalResult; }
  // Keeps the result and closes the form.
  void SetModalResult(TModalResult aModalResult);
  // Hides the form; it stays in existence until it is freed.
  void Close() { Hide(); }

protected:
  void CreateParams(TCreateParams& aParams) override;
  // Makes the window hidden, its controls' windows in it, and then shows it
  // if the form is visible.
  void CreateHandle() override;
  LRESULT WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) override;
  void VisibleChanged() override;
  void BoundsChanged() override;
  virtual void DoCreate();

private:
  TFormBorderStyle FBorderStyle = bsDialog;
  TPosition FPosition = poDesigned;
  int FClientWidth = 0;
  int FClientHeight = 0;
  int FPixelsPerInch = kDesignPixelsPerInch;
  bool FScaled = true;
  TNotifyEvent FOnCreate;
  TModalResult FModalResult = mrNone;
};

// The form that holds aControl, or null.
TCustomForm* GetParentForm(TControl* aControl);

// A text property under its form key: the form's class name, the names of
// the components on the path to the property and the property's name, joined
// by points ("TLogo.Caption", "TLogo.Label1.Caption").
struct TFormTextProperty {
  std::wstring Key;
  TTextProperty Property;
};
// Every text property of the form and of the components it owns (and they
// own), the form's first, then the components' in the order they were
// created. Components without a name cannot be keyed and are left out.
std::vector<TFormTextProperty> FormTextProperties(TCustomForm& aForm);
