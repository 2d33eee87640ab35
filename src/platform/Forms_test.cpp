/*
 * Exercises forms and their controls against the real window system: windows are made, clicked,
 * painted and read back through the API, through snapshots and from the screen. CreateTestForm
 * builds the form that many tests share and empties its static journal first, since that outlives
 * each form. The tests hold forms in a unique_ptr although the application is their owner too;
 * deleting a form takes it off the application's lists. The other form classes each set up one
 * situation: a failing handler, a count at the first showing, two stacked labels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Application.h"
#include "FormSnapshot.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ScreenCapture.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

// Both differ from the white and the red the tests also look for, so a pixel's colour tells which
// layer it came from.
constexpr COLORREF kFrameGrey = RGB(181, 181, 181);
constexpr COLORREF kTextBlue = RGB(0, 0, 255);

// A label that reports its end, so a test can see who freed it.
class TTrackedLabel : public TLabel {
public:
  // The counter belongs to the test and must outlive the label, whose destructor writes to it.
  TTrackedLabel(TComponent* aOwner, int* aFreed) : TLabel(aOwner), FFreed(aFreed) {}
  ~TTrackedLabel() override { ++*FFreed; }

private:
  int* FFreed;
};

// A small form with one control of each kind, laid out like the program's
// forms: a frame over the whole client area, pictures, labels, a check box
// and a button. FJournal records the order of the construction phases.
class TTestForm : public TCustomForm {
public:
  TShape* Shape1;
  TImage* imgPicture;
  TImage* imgStretched;
  TLabel* Label1;
  TCheckBox* chkOption;
  TButton* btnOk;
  TLabel* Nameless;

  explicit TTestForm(TComponent* aOwner) : TCustomForm(aOwner) {
    Journal().push_back(L"constructor");
    SetName(L"TestForm");
    SetCaption(L"Test form");
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    SetClientSize(200, 100);
    SetColor(clWhite);

    // Added first, so it lies under the rest; the pixel checks count on it showing through their
    // transparent parts.
    Shape1 = Add<TShape>(L"Shape1", 0, 0, 200, 100);
    Shape1->Pen().SetColor(kFrameGrey);

    imgPicture = Add<TImage>(L"imgPicture", 10, 10, 50, 50);
    // Set before the picture loads; the 50 x 50 given above gives way to the picture's 8 x 4.
    imgPicture->SetAutoSize(true);
    imgPicture->Picture().LoadFromResourceName(nullptr, L"HALFRED");

    // The same 8 x 4 picture drawn at twice its size, so its opaque left half covers x 30 to 37
    // and its transparent half 38 to 45.
    imgStretched = Add<TImage>(L"imgStretched", 30, 10, 16, 8);
    imgStretched->SetStretch(true);
    imgStretched->Picture().LoadFromResourceName(nullptr, L"HALFRED");

    Label1 = Add<TLabel>(L"Label1", 10, 30, 120, 30);
    Label1->SetCaption(L"Проверка ДКР");
    Label1->SetTransparent(true);
    Label1->SetWordWrap(true);
    Label1->Font().SetHeight(-13);
    Label1->Font().SetStyle(fsBold);
    Label1->Font().SetColor(kTextBlue);
    Label1->Font().SetCharset(RUSSIAN_CHARSET);
    Label1->Font().SetQuality(fqNonAntialiased);  // exact colours for the pixel checks

    chkOption = Add<TCheckBox>(L"chkOption", 10, 65, 100, 20);
    chkOption->SetCaption(L"Option");
    chkOption->SetChecked(true);

    btnOk = Add<TButton>(L"btnOk", 120, 65, 75, 25);
    btnOk->SetCaption(L"OK");
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);

    // An empty name leaves the label out of the form keys, yet it still has a window and counts
    // among the form's seven children.
    Nameless = Add<TLabel>(L"", 150, 10, 40, 15);
    Nameless->SetCaption(L"no name, no key");

    SetOnCreate([](TObject*) { Journal().push_back(L"creation handler"); });
  }

  std::wstring ClassName() const override { return L"TTestForm"; }

  // The inherited call runs the creation handler, so this entry comes last in the journal.
  void AfterConstruction() override {
    TCustomForm::AfterConstruction();
    Journal().push_back(L"after construction");
  }

  // Static, because the constructor writes to it before a test has the form in hand; it gathers
  // the entries of every such form until it is cleared.
  static std::vector<std::wstring>& Journal() {
    static std::vector<std::wstring> journal;
    return journal;
  }

protected:
  // The drop shadow is a style of the window class, not of the window, so the test reads it back
  // with GetClassLongPtrW.
  void CreateParams(TCreateParams& aParams) override {
    TCustomForm::CreateParams(aParams);
    aParams.WindowClassStyle |= CS_DROPSHADOW;
  }

private:
  template <typename T>
  T* Add(const wchar_t* aName, int aLeft, int aTop, int aWidth, int aHeight) {
    // The form owns the control from here on and frees it, so the tests never delete the pointers
    // kept in the members.
    T* control = new T(this);
    control->SetName(aName);
    control->SetParent(this);
    control->SetBounds(aLeft, aTop, aWidth, aHeight);
    return control;
  }
};

// A form whose creation handler fails.
class TFailingForm : public TCustomForm {
public:
  explicit TFailingForm(TComponent* aOwner) : TCustomForm(aOwner) {
    SetClientSize(50, 50);
    auto* label = new TLabel(this);
    label->SetParent(this);
    SetOnCreate([this](TObject*) {
      Show();  // a window exists when the failure comes
      // Kept in a static member before the throw, as the form is gone by the time the test looks
      // at the handle.
      Window = Handle();
      throw Exception(L"creation failed");
    });
  }
  std::wstring ClassName() const override { return L"TFailingForm"; }
  static inline HWND Window = nullptr;
};

std::unique_ptr<TTestForm> CreateTestForm() {
  TTestForm::Journal().clear();
  return std::unique_ptr<TTestForm>(Application().CreateForm<TTestForm>());
}

// Counts the child windows its window holds when it is first shown.
class TShowWatchingForm : public TTestForm {
public:
  using TTestForm::TTestForm;
  int ChildWindowsWhenShown = -1;

protected:
  LRESULT WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) override {
    // aWParam is zero when the window is being hidden, and the count starts at -1, so only the
    // first showing is counted.
    if (aMessage == WM_SHOWWINDOW && aWParam && ChildWindowsWhenShown < 0) {
      ChildWindowsWhenShown = 0;
      for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++ChildWindowsWhenShown;
    }
    return TTestForm::WndProc(aMessage, aWParam, aLParam);
  }
};

// Two transparent labels over a white frame, the upper one lying exactly
// over the lower one: the lower one shows only as a layer the upper one draws.
class TLayersForm : public TCustomForm {
public:
  TLabel* Lower;
  TLabel* Upper;

  explicit TLayersForm(TComponent* aOwner) : TCustomForm(aOwner) {
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    SetClientSize(120, 40);
    SetColor(clWhite);
    PlaceControl<TShape>(this, L"Frame", 0, 0, 120, 40)->Pen().SetColor(kFrameGrey);
    Lower = AddLabel(L"Lower");
    Upper = AddLabel(L"Upper");
  }
  std::wstring ClassName() const override { return L"TLayersForm"; }

private:
  TLabel* AddLabel(const wchar_t* aName) {
    TLabel* label = PlaceControl<TLabel>(this, aName, 10, 10, 100, 20);
    label->SetTransparent(true);
    label->Font().SetHeight(-13);
    label->Font().SetColor(kTextBlue);
    // Smoothed glyph edges would blend the blue with the white, and ScreenComesTo looks for the
    // exact colour.
    label->Font().SetQuality(fqNonAntialiased);
    return label;
  }
};

// Whether the screen comes to show aColor in aControl's area (aShows) or
// comes to show none of it, the form's messages handled meanwhile.
bool ScreenComesTo(TControl& aControl, COLORREF aColor, bool aShows) {
  return WaitUntil(
      [&] {
        // The form's windows belong to this thread, so they repaint only when its messages are
        // handled between two looks.
        Application().ProcessMessages();
        // Bounds are relative to the parent; mapping to a null window turns the rectangle's two
        // corners into screen coordinates.
        RECT area = aControl.BoundsRect();
        MapWindowPoints(aControl.Parent()->Handle(), nullptr, reinterpret_cast<POINT*>(&area), 2);
        const TPixels shot = CaptureScreen(area);
        bool found = false;
        // The capture keeps red in bits 16 to 23, a COLORREF in the low byte: pure blue is
        // 0x0000FF in the one and 0xFF0000 in the other.
        for (uint32_t pixel : shot.Bits)
          found = found || RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF) == aColor;
        // An empty capture holds no colour at all and would pass for an area that shows none of
        // it, so it never ends the wait.
        return !shot.Empty() && found == aShows;
      },
      3000);
}

// Compares addresses only, so it may be asked about a form that has been freed.
bool IsListed(const TCustomForm* aForm) {
  for (const TCustomForm* form : Application().Forms())
    if (form == aForm) return true;
  return false;
}


}  // namespace

TEST(Forms, CreationRunsTheConstructorThenTheCreationHandlerThenAfterConstruction) {
  auto form = CreateTestForm();
  EXPECT_EQ(TTestForm::Journal(),
            (std::vector<std::wstring>{L"constructor", L"creation handler", L"after construction"}));
  EXPECT_TRUE(IsListed(form.get()));
  EXPECT_EQ(form->Owner(), &Application());
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->HandleAllocated());  // no window until one is needed

  TCustomForm* freed = form.get();
  form.reset();
  EXPECT_FALSE(IsListed(freed));
  EXPECT_EQ(Application().FindComponent(L"TestForm"), nullptr);

  // Handed over as a class, the form is created the same way.
  const TFormClass formClass = FormClassOf<TTestForm>(L"TTestForm");
  TTestForm::Journal().clear();
  std::unique_ptr<TCustomForm> created(formClass.Create());
  EXPECT_EQ(created->ClassName(), formClass.Name);
  EXPECT_EQ(TTestForm::Journal(),
            (std::vector<std::wstring>{L"constructor", L"creation handler", L"after construction"}));
  EXPECT_TRUE(IsListed(created.get()));
}

TEST(Forms, AFormWhoseCreationFailsIsFreedAndTheFailureGoesOn) {
  // No pointer to the failed form ever reaches the test, so the list is judged by its length.
  const size_t formsBefore = Application().Forms().size();
  try {
    Application().CreateForm<TFailingForm>();
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"creation failed");
  }
  EXPECT_EQ(Application().Forms().size(), formsBefore);
  EXPECT_FALSE(IsWindow(TFailingForm::Window));
}

TEST(Forms, OwnedComponentsAreFreedWithTheirOwnerAndLeaveItWhenFreedFirst) {
  // Declared before the form, so it is still there when the form frees its labels.
  int freed = 0;
  auto form = CreateTestForm();
  auto* first = new TTrackedLabel(form.get(), &freed);
  auto* second = new TTrackedLabel(form.get(), &freed);
  second->SetName(L"second");
  first->SetParent(form.get());
  form->Show();
  HWND window = form->Handle();
  HWND firstWindow = first->Handle();

  delete second;  // freed on its own: its owner lets go of it
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(form->FindComponent(L"second"), nullptr);

  form.reset();
  EXPECT_EQ(freed, 2);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(firstWindow));
}

TEST(Forms, TextPropertiesAreVisitedAndSetByFormKey) {
  auto form = CreateTestForm();
  form->Show();
  std::vector<std::wstring> keys, values;
  for (const TFormTextProperty& property : FormTextProperties(*form)) {
    keys.push_back(property.Key);
    values.push_back(property.Property.Get());
  }
  // The shape and the pictures yield no text property, and the nameless label has no key, so four
  // entries remain.
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"TTestForm.Caption", L"TTestForm.Label1.Caption",
                                             L"TTestForm.chkOption.Caption", L"TTestForm.btnOk.Caption"}));
  EXPECT_EQ(values, (std::vector<std::wstring>{L"Test form", L"Проверка ДКР", L"Option", L"OK"}));

  // Each text becomes its own key, so a value set on the wrong control would show. The list is a
  // temporary, but its setters reach the live controls.
  for (TFormTextProperty& property : FormTextProperties(*form)) property.Property.Set(property.Key + L"!");
  EXPECT_EQ(form->Caption(), L"TTestForm.Caption!");
  EXPECT_EQ(form->Label1->Caption(), L"TTestForm.Label1.Caption!");
  // The windows show what was set, to the system and to outside readers.
  wchar_t text[64];
  GetWindowTextW(form->Label1->Handle(), text, 64);
  EXPECT_STREQ(text, L"TTestForm.Label1.Caption!");
  GetWindowTextW(form->btnOk->Handle(), text, 64);
  EXPECT_STREQ(text, L"TTestForm.btnOk.Caption!");
  EXPECT_EQ(form->Nameless->Caption(), L"no name, no key");
}

TEST(Forms, AShownFormIsATopLevelWindowWithItsControlsAsChildWindows) {
  struct TCase {
    TFormBorderStyle BorderStyle;
    bool Caption;
  };
  for (const TCase& c : {TCase{bsNone, false}, TCase{bsDialog, true}}) {
    auto form = CreateTestForm();
    // Must come before Show: CreateParams reads the border style when the window is made.
    form->SetBorderStyle(c.BorderStyle);
    form->Show();
    HWND window = form->Handle();
    Application().ProcessMessages();

    wchar_t className[64];
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"TTestForm");
    EXPECT_TRUE(GetClassLongPtrW(window, GCL_STYLE) & CS_DROPSHADOW);
    EXPECT_TRUE(IsWindowVisible(window));
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared; a mere border
    // would pass a test for nonzero.
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.Caption);
    RECT client, frame;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);

    HWND label = form->Label1->Handle();
    EXPECT_EQ(GetParent(label), window);
    GetClassNameW(label, className, 64);
    EXPECT_STREQ(className, L"TLabel");
    EXPECT_TRUE(IsWindowVisible(label));
    form->Label1->Hide();
    EXPECT_FALSE(IsWindowVisible(label));
    form->Label1->Show();
    EXPECT_TRUE(IsWindowVisible(label));

    form->Hide();
    EXPECT_FALSE(IsWindowVisible(window));
  }
}

TEST(Forms, TheCheckBoxAndTheButtonAreTheSystemsAndAnswerClicks) {
  auto form = CreateTestForm();
  form->Show();
  HWND check = form->chkOption->Handle();
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  // SendMessageW returns only after the click is handled, so the state can be read at once.
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_FALSE(form->chkOption->Checked());
  EXPECT_TRUE(GetWindowLongPtrW(form->btnOk->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);

  SendMessageW(form->btnOk->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_FALSE(form->Visible());  // the button's result closed the form
}

TEST(Forms, LayersArePaintedInOrderWithTheirColoursAndAlpha) {
  auto form = CreateTestForm();
  form->Show();
  EXPECT_EQ(form->imgPicture->Width(), 8);  // sized to its picture
  EXPECT_EQ(form->imgPicture->Height(), 4);
  {
    TFormSnapshot shot(*form);
    EXPECT_EQ(shot.Pixel(0, 0), kFrameGrey);  // the shape's pen frames the client area
    EXPECT_EQ(shot.Pixel(199, 99), kFrameGrey);
    EXPECT_EQ(shot.Pixel(5, 5), RGB(255, 255, 255));    // its white brush inside
    // The picture covers x 10 to 17: red up to 13, transparent from 14.
    EXPECT_EQ(shot.Pixel(11, 11), RGB(255, 0, 0));      // the picture's opaque half
    EXPECT_EQ(shot.Pixel(16, 11), RGB(255, 255, 255));  // its transparent half shows the shape
    EXPECT_EQ(shot.Pixel(37, 15), RGB(255, 0, 0));      // stretched to 16 x 8
    EXPECT_EQ(shot.Pixel(39, 15), RGB(255, 255, 255));
    EXPECT_TRUE(shot.Contains(kTextBlue, form->Label1->BoundsRect()));
  }
  form->Label1->Hide();
  TFormSnapshot shot(*form);
  EXPECT_FALSE(shot.Contains(kTextBlue, form->Label1->BoundsRect()));
}

// The bar fills the part of its inside that Position is of Max, keeps
// Position within 0 to Max, and says its figures in its window text.
TEST(Forms, AProgressBarFillsItsShareAndSaysItsFigures) {
  constexpr COLORREF kBar = RGB(52, 96, 156);
  // Shares are rounded down: 199 of 200 is 99.5 of the 100 pixels and fills 99.
  const struct {
    int Position, Max;
    int Filled;  // of the 100 pixels inside the frame
    const wchar_t* Text;
  } cases[] = {
      {0, 10, 0, L"0 of 10"},       {5, 10, 50, L"5 of 10"},   {9, 10, 90, L"9 of 10"},
      {15, 10, 100, L"10 of 10"},  // past its end: full, never more
      {-3, 10, 0, L"0 of 10"},      {1, 0, 0, L"0 of 0"},      // no total: empty
      {199, 200, 99, L"199 of 200"},  // one short of the end is not full
  };
  auto form = CreateTestForm();
  // The bar is 102 x 8 at 50, 70; a frame one pixel wide leaves columns 51 to 150 and rows 71 to
  // 76 inside.
  auto* bar = PlaceControl<TProgressBar>(form.get(), L"pbTest", 50, 70, 102, 8);
  bar->SetBarColor(kBar);
  bar->SetFrameColor(kFrameGrey);
  form->Show();
  for (const auto& c : cases) {
    bar->SetProgress(c.Position, c.Max);
    Application().ProcessMessages();
    wchar_t text[32] = {};
    GetWindowTextW(bar->Handle(), text, 32);
    EXPECT_STREQ(text, c.Text);
    TFormSnapshot shot(*form);
    EXPECT_EQ(shot.Pixel(50, 70), kFrameGrey);
    EXPECT_EQ(shot.Pixel(151, 77), kFrameGrey);
    // An empty bar has no filled part to look at, and a full one has no rest for the check below;
    // for 5 of 10 the two meet at x = 51 + 50 = 101.
    if (c.Filled > 0) {
      EXPECT_TRUE(shot.AllOf(kBar, {51, 71, 51 + c.Filled, 77})) << ToNarrow(c.Text);
    }
    if (c.Filled < 100) {
      EXPECT_FALSE(shot.Contains(kBar, {51 + c.Filled, 71, 151, 77})) << ToNarrow(c.Text);
    }
  }
}

TEST(Forms, ScalingMultipliesBoundsAndFontsAndParentFontsFollow) {
  auto form = CreateTestForm();
  form->Font().SetHeight(-11);
  // No window exists yet, so BoundsChanged returns early; the scaled client size takes effect when
  // Show makes the window, as the last check confirms.
  form->ScaleBy(144, 96);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 150);
  EXPECT_EQ(form->Font().Height(), -17);  // -16.5 rounds away from zero
  const RECT label = form->Label1->BoundsRect();
  // 10 * 144 / 96 = 15, and in the same way 30 becomes 45 and 120 becomes 180.
  EXPECT_EQ(label.left, 15);
  EXPECT_EQ(label.top, 45);
  EXPECT_EQ(label.right, 15 + 180);
  EXPECT_EQ(label.bottom, 45 + 45);
  EXPECT_EQ(form->Label1->Font().Height(), -20);  // its own font, -13 scaled
  EXPECT_TRUE(form->chkOption->ParentFont());
  EXPECT_EQ(form->chkOption->Font().Height(), -17);  // the form's, followed

  form->Show();
  RECT client;
  GetClientRect(form->Handle(), &client);
  EXPECT_EQ(client.right, 300);
}

TEST(Forms, PicturesThatCannotBeHadRaiseWhatFailed) {
  TPicture picture;
  try {
    picture.LoadFromResourceName(nullptr, L"NOSUCHPICTURE");
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Resource NOSUCHPICTURE not found");
  }
  const char garbage[] = "not a picture at all";
  try {
    picture.LoadFromMemory(garbage, sizeof(garbage));
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(e.Message().rfind(L"Invalid image. ", 0), 0u) << e.what();
  }
  EXPECT_TRUE(picture.Empty());
}

TEST(Forms, AChosenScreenResolutionScalesNewFormsAndTheirPictures) {
  SetScreenPixelsPerInch(144);
  auto form = CreateTestForm();
  SetScreenPixelsPerInch(0);
  EXPECT_EQ(ScreenPixelsPerInch(), GetDeviceCaps(TWindowDC(nullptr).Get(), LOGPIXELSY));
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->imgPicture->Width(), 12);  // its picture's 8 x 4, scaled with the layout
  EXPECT_EQ(form->imgPicture->Height(), 6);
  form->Show();
  TFormSnapshot shot(*form);
  EXPECT_EQ(shot.Pixel(15 + 5, 15 + 5), RGB(255, 0, 0));  // the opaque half, drawn 6 wide
  EXPECT_EQ(shot.Pixel(15 + 7, 15 + 5), RGB(255, 255, 255));
  EXPECT_EQ(shot.Pixel(15 + 5, 15 + 6), RGB(255, 255, 255));  // below the picture
}

TEST(Forms, ACaptionChangeReachesTheScreenThroughThePaintedControlsAboveIt) {
  std::unique_ptr<TLayersForm> form(Application().CreateForm<TLayersForm>());
  form->Show();
  // Ends the test here if the screen never shows the form, since the later waits would then fail
  // for the wrong reason.
  ASSERT_TRUE(ScreenComesTo(*form->Lower, RGB(255, 255, 255), true)) << "the form never showed";
  // Each label's text is cleared again before the next one gets the same text in the same place,
  // so the blue found can belong only to the label under test.
  for (TLabel* label : {form->Lower, form->Upper}) {
    const std::string name = ToNarrow(label->Name());
    label->SetCaption(L"ДКР");
    EXPECT_TRUE(ScreenComesTo(*label, kTextBlue, true)) << name << "'s text never showed";
    label->SetCaption(L"");
    EXPECT_TRUE(ScreenComesTo(*label, kTextBlue, false)) << name << "'s old text stayed on the screen";
  }
}

TEST(Forms, AFormShowsOnlyOnceItsControlsAreInItAndTakesTheirWindowsWithIt) {
  std::unique_ptr<TShowWatchingForm> form(Application().CreateForm<TShowWatchingForm>());
  form->Show();
  // Seven: the shape, two pictures, two labels, the check box and the button.
  EXPECT_EQ(form->ChildWindowsWhenShown, 7) << "every control's window, none missing when the form first shows";
  const HWND window = form->Handle();
  const HWND label = form->Label1->Handle();
  const HWND checkBox = form->chkOption->Handle();
  form.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(label));
  EXPECT_FALSE(IsWindow(checkBox));
}
