// The splash window and the completion dialog as forms, laid out for screens
// of 96 and 144 pixels per inch; and the splash of a real run with and
// without the switch that hides the wordmark.
#include <gtest/gtest.h>

#include <memory>

#include "Application.h"
#include "FormSnapshot.h"
#include "Graphics.h"
#include "LangGeneration.h"
#include "LangTranslator.h"
#include "ResourceStrings.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"
#include "window/fmSetupComplite.h"
#include "window/frmSetupLogo.h"

namespace {

// Forms built for a screen of the chosen resolution while the object lives.
class TScreenResolution {
public:
  // The resolution is a global setting, not one of the form, so it is held by an object whose
  // destructor sets it back to 0 even when a test leaves early.
  explicit TScreenResolution(int aPixelsPerInch) { SetScreenPixelsPerInch(aPixelsPerInch); }
  ~TScreenResolution() { SetScreenPixelsPerInch(0); }
  // A copy's destructor would reset the resolution while the first object still counts on it.
  TScreenResolution(const TScreenResolution&) = delete;
  TScreenResolution& operator=(const TScreenResolution&) = delete;
};

// The chosen resolution applies only while the form is being built; it is reset on return, so
// whatever a test does with the form later runs without it. The caller owns the form, which is
// deleted with the pointer.
template <typename T>
std::unique_ptr<T> CreateAt(int aPixelsPerInch) {
  TScreenResolution screen(aPixelsPerInch);
  return std::unique_ptr<T>(Application().CreateForm<T>());
}

struct TPlace {
  const wchar_t* Name;
  RECT At96;
  RECT At144;
};

// The list must name every control of the form in creation order, since entry i is compared with
// control i. A failed ASSERT leaves only this helper; the calling test goes on with its next
// check.
void ExpectPlaces(TCustomForm& aForm, const std::vector<TPlace>& aPlaces, bool aScaled) {
  ASSERT_EQ(aForm.Controls().size(), aPlaces.size());
  for (size_t i = 0; i < aPlaces.size(); ++i) {
    const TPlace& place = aPlaces[i];
    // The lookup is by name and can yield something that is no control; the cast then gives null,
    // and the next check stops before it is used.
    auto* control = dynamic_cast<TControl*>(aForm.FindComponent(place.Name));
    ASSERT_NE(control, nullptr) << ToNarrow(place.Name);
    EXPECT_EQ(aForm.Controls()[i], control) << ToNarrow(place.Name) << " in creation order";
    const RECT expected = aScaled ? place.At144 : place.At96;
    const RECT actual = control->BoundsRect();
    EXPECT_TRUE(EqualRect(&actual, &expected))
        << ToNarrow(place.Name) << " at " << actual.left << "," << actual.top << " to " << actual.right << ","
        << actual.bottom << (aScaled ? " (144 dpi)" : " (96 dpi)");
  }
}


// Used both for the pen's setting and for the pixels read back from the drawn window.
constexpr COLORREF kFrameGrey = RGB(181, 181, 181);

}  // namespace

// Checks the splash twice, at 96 and at 144 pixels per inch: first the properties the layout gives
// its controls, then the picture that really comes out on showing it.
TEST(SetupWindows, TheSplashControlsSitWhereTheLayoutPutsThemScaledToTheScreen) {
  const std::vector<TPlace> places = {
      {L"Shape1", {0, 0, 381, 124}, {0, 0, 572, 186}},
      {L"Image1", {18, 10, 90, 82}, {27, 15, 135, 123}},
      {L"Label1", {105, 15, 361, 56}, {158, 23, 542, 85}},
      {L"imgOrvantisLogo", {21, 96, 85, 108}, {32, 144, 128, 162}},
      {L"lbVersion", {105, 58, 177, 108}, {158, 87, 266, 162}},
      {L"lblVersionValues", {183, 58, 255, 108}, {275, 87, 383, 162}},
      {L"lblStep", {105, 60, 361, 76}, {158, 90, 542, 114}},
      {L"pbProgress", {105, 81, 361, 89}, {158, 122, 542, 134}},
      {L"lblProgress", {105, 93, 361, 109}, {158, 140, 542, 164}},
  };
  struct TCase {
    int PixelsPerInch;
    int ClientWidth, ClientHeight, FormFont, HeadingFont, VersionFont;
  };
  // Font heights are negative and scale like the places, with halves rounded away from zero: -11
  // times 1.5 is -16.5 and gives -17, -13 gives -19.5 and so -20.
  for (const TCase& c : {TCase{96, 381, 124, -11, -13, -11}, TCase{144, 572, 186, -17, -20, -17}}) {
    SCOPED_TRACE(c.PixelsPerInch);
    auto logo = CreateAt<TLogo>(c.PixelsPerInch);
    EXPECT_EQ(logo->Name(), L"Logo");
    EXPECT_EQ(logo->Caption(), L"Logo");
    EXPECT_EQ(logo->BorderStyle(), bsNone);
    EXPECT_EQ(logo->Position(), poScreenCenter);
    EXPECT_EQ(logo->Color(), clWhite);
    EXPECT_EQ(logo->ClientWidth(), c.ClientWidth);
    EXPECT_EQ(logo->ClientHeight(), c.ClientHeight);
    EXPECT_EQ(logo->Font().Name(), L"Tahoma");
    EXPECT_EQ(logo->Font().Height(), c.FormFont);
    ExpectPlaces(*logo, places, c.PixelsPerInch != 96);

    EXPECT_EQ(logo->Shape1->Brush().Color(), clWhite);
    EXPECT_EQ(logo->Shape1->Pen().Color(), kFrameGrey);
    EXPECT_EQ(logo->Shape1->Pen().Width(), 1);
    EXPECT_TRUE(logo->Image1->AutoSize());
    EXPECT_FALSE(logo->Image1->Stretch());
    EXPECT_TRUE(logo->imgOrvantisLogo->AutoSize());
    EXPECT_TRUE(logo->imgOrvantisLogo->Stretch());

    const TFont& heading = logo->Label1->Font();
    EXPECT_EQ(heading.Name(), L"Tahoma");
    EXPECT_EQ(heading.Height(), c.HeadingFont);
    EXPECT_EQ(heading.Style(), static_cast<TFontStyles>(fsBold));
    EXPECT_EQ(heading.Color(), RGB(133, 133, 133));
    EXPECT_EQ(heading.Charset(), RUSSIAN_CHARSET);
    EXPECT_EQ(heading.Quality(), fqClearTypeNatural);
    EXPECT_TRUE(logo->Label1->WordWrap());
    EXPECT_TRUE(logo->Label1->Transparent());
    EXPECT_EQ(logo->Label1->Caption(), L"Установка ДКР 1.0");
    // Both labels start with the same caption in the layout, so one expected text serves for the
    // two; only their font style differs, and that is checked after the loop.
    for (TLabel* label : {logo->lbVersion, logo->lblVersionValues}) {
      EXPECT_EQ(label->Font().Name(), L"Tahoma");
      EXPECT_EQ(label->Font().Height(), c.VersionFont);
      EXPECT_EQ(label->Font().Pitch(), fpVariable);
      EXPECT_EQ(label->Font().Color(), RGB(89, 89, 89));
      EXPECT_EQ(label->Font().Quality(), fqClearType);
      EXPECT_EQ(label->Font().Charset(), DEFAULT_CHARSET);
      EXPECT_TRUE(label->WordWrap());
      EXPECT_EQ(label->Caption(), L"lbVersion");
    }
    EXPECT_EQ(logo->lbVersion->Font().Style(), 0u);
    EXPECT_EQ(logo->lblVersionValues->Font().Style(), static_cast<TFontStyles>(fsBold));
    // The step line: one line in the version labels' font, empty until a step is named.
    EXPECT_EQ(logo->lblStep->Caption(), L"");
    EXPECT_TRUE(logo->lblStep->Transparent());
    EXPECT_FALSE(logo->lblStep->WordWrap());
    EXPECT_EQ(logo->lblStep->Font().Height(), c.VersionFont);
    EXPECT_EQ(logo->lblStep->Font().Color(), RGB(89, 89, 89));

    // The frame runs along the edges; the pictures are drawn at the layout's scale.
    logo->lbVersion->SetCaption(L"");
    logo->lblVersionValues->SetCaption(L"");
    logo->Show();
    const TFormSnapshot picture(*logo);
    // The last pixel lies one before the size: at 96 the corners end at 380 and 123.
    const int right = c.ClientWidth - 1, bottom = c.ClientHeight - 1;
    for (POINT edge : {POINT{0, 0}, POINT{right, 0}, POINT{0, bottom}, POINT{right, bottom}, POINT{right / 2, 0}})
      EXPECT_EQ(picture.Pixel(edge.x, edge.y), kFrameGrey);
    // The strip between the frame and the product picture must stay blank. It starts at 1 to leave
    // out the frame's own pixels.
    EXPECT_TRUE(picture.AllOf(RGB(255, 255, 255), {1, 1, logo->Image1->Left(), bottom}));
    const RECT image = logo->Image1->BoundsRect();
    const int imageWidth = image.right - image.left;
    // Looks only at the picture's lower right corner, which an unscaled picture would not reach.
    // At 144 the place runs from 27 to 135, so the corner starts at 27 + 81 = 108, while a picture
    // left 72 pixels wide would end at 99.
    EXPECT_FALSE(picture.AllOf(RGB(255, 255, 255),
                               {image.left + imageWidth * 3 / 4, image.top + imageWidth * 3 / 4, image.right, image.bottom}))
        << "the product picture fills its place";
    EXPECT_FALSE(picture.AllOf(RGB(255, 255, 255), logo->imgOrvantisLogo->BoundsRect())) << "the wordmark";
  }
}

// Takes three snapshots of the same window: the heading alone, both texts, the step alone. If one
// text spilled into the other's area, that area would differ between the snapshot with both and
// the one without the intruder. The areas are close: at 96 the heading ends at 56 and the step
// starts at 60.
TEST(SetupWindows, TheStepLineAndTheHeadingNeverDrawOverEachOther) {
  // Texts longer than any translation: the heading wraps past its two lines,
  // the step runs past the window's edge. Whatever one of them shows, the
  // other's area looks the same.
  const std::wstring longHeading =
      L"Удаление ДКР: заголовок перевода, который переносится на вторую строку и дальше, на третью, gjpqy";
  const std::wstring longStep = L"Удаление записи из списка программ, шаг длиннее строки окна, gjpqy ЁЙДЩ";
  // Compares pixel by pixel, with the right and bottom edges left out as usual for a RECT.
  auto samePixels = [](const TFormSnapshot& a, const TFormSnapshot& b, const RECT& aArea) {
    for (int y = aArea.top; y < aArea.bottom; ++y)
      for (int x = aArea.left; x < aArea.right; ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  for (int pixelsPerInch : {96, 144}) {
    SCOPED_TRACE(pixelsPerInch);
    auto logo = CreateAt<TLogo>(pixelsPerInch);
    // The version labels start at 58 and cover part of the step line, which starts at 60, so their
    // layout captions would mix into the pictures compared below.
    logo->lbVersion->SetCaption(L"");
    logo->lblVersionValues->SetCaption(L"");
    logo->Show();
    const RECT heading = logo->Label1->BoundsRect(), step = logo->lblStep->BoundsRect();

    logo->Label1->SetCaption(longHeading);
    // The step line is still empty here, as the layout leaves it.
    const TFormSnapshot headingOnly(*logo);
    logo->lblStep->SetCaption(longStep);
    const TFormSnapshot both(*logo);
    logo->Label1->SetCaption(L"");
    const TFormSnapshot stepOnly(*logo);

    // Two blank areas would also be equal, so these two checks make sure that there is something
    // to compare.
    EXPECT_FALSE(headingOnly.AllOf(clWhite, heading)) << "the heading shows";
    EXPECT_FALSE(stepOnly.AllOf(clWhite, step)) << "the step shows";
    EXPECT_TRUE(samePixels(headingOnly, both, heading)) << "the step drew into the heading's area";
    EXPECT_TRUE(samePixels(stepOnly, both, step)) << "the heading drew into the step's line";
  }
}

TEST(SetupWindows, TheSplashIsABorderlessToolWindowWithTheSystemsShadow) {
  auto logo = CreateAt<TLogo>(96);
  logo->Show();
  HWND window = logo->Handle();
  EXPECT_EQ(WindowClass(window), L"TLogo");
  // The shadow is a style of the window class, not of the single window, hence the class query.
  EXPECT_TRUE(GetClassLongPtrW(window, GCL_STYLE) & CS_DROPSHADOW);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // The mask holds several bits, and a single one of them set is enough to fail.
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME));
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "no button on the taskbar";
  EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
  RECT frame, client;
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  // With no border or caption the whole window is exactly as large as the layout's client area.
  EXPECT_EQ(frame.right - frame.left, 381);
  EXPECT_EQ(frame.bottom - frame.top, 124);
  // Centred on the primary screen with whole-number division: a width of 1024 gives (1024 - 381) /
  // 2 = 321.
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 381) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 124) / 2);
}

TEST(SetupWindows, WritingInstallSetsTheHeadingEveryTime) {
  auto logo = CreateAt<TLogo>(96);
  EXPECT_FALSE(logo->Install());
  struct TStep {
    bool Value;
    const wchar_t* Heading;
  };
  // The third step writes the value already held, which catches a setter that returns early when
  // nothing changes.
  for (const TStep& step : {TStep{true, L"Установка ДКР"}, TStep{false, L"Удаление ДКР"}, TStep{false, L"Удаление ДКР"}}) {
    logo->Label1->SetCaption(L"something else");  // the same value written again still sets it
    logo->SetInstall(step.Value);
    EXPECT_EQ(logo->Install(), step.Value);
    EXPECT_EQ(logo->Label1->Caption(), step.Heading);
  }
  // The words are those of the message at the moment of the write.
  rs_setup_uninstall.SetText(L"Removal of DKR");
  // The message is changed, used and put back before the caption is checked. The caption must
  // therefore keep the words it got at the write, and later tests find the global message as it
  // was.
  logo->SetInstall(false);
  rs_setup_uninstall.SetText(L"Удаление ДКР");
  EXPECT_EQ(logo->Label1->Caption(), L"Removal of DKR");
}

// Checks the dialog's layout at both resolutions, then shows one at 96 to look at its window
// styles and to press its button.
TEST(SetupWindows, TheCompletionDialogIsLaidOutButNeverNeeded) {
  // In creation order, which is the tab order: the check box, then the button.
  const std::vector<TPlace> places = {
      {L"lbl1", {28, 19, 291, 51}, {42, 29, 437, 77}},
      {L"chkSetup", {28, 61, 291, 91}, {42, 92, 437, 137}},
      {L"btnOk", {122, 108, 197, 133}, {183, 162, 296, 200}},
  };
  for (int pixelsPerInch : {96, 144}) {
    SCOPED_TRACE(pixelsPerInch);
    auto dialog = CreateAt<TSetupComlite>(pixelsPerInch);
    EXPECT_EQ(dialog->Name(), L"SetupComlite");
    EXPECT_EQ(dialog->Caption(), L"Прграмма установки");
    EXPECT_EQ(dialog->BorderStyle(), bsDialog);
    EXPECT_EQ(dialog->Position(), poScreenCenter);
    EXPECT_EQ(dialog->Color(), clBtnFace);
    // 329 times 1.5 is 493.5, rounded up to 494; 146 gives 219 exactly.
    EXPECT_EQ(dialog->ClientWidth(), pixelsPerInch == 96 ? 329 : 494);
    EXPECT_EQ(dialog->ClientHeight(), pixelsPerInch == 96 ? 146 : 219);
    ExpectPlaces(*dialog, places, pixelsPerInch != 96);
    EXPECT_EQ(dialog->lbl1->Caption(), L"Установка ДКР успешно завершена!");
    EXPECT_TRUE(dialog->lbl1->WordWrap());
    EXPECT_EQ(dialog->chkSetup->Caption(), L"Запустить утилиту управления ДКР");
    EXPECT_TRUE(dialog->chkSetup->WordWrap());
    EXPECT_TRUE(dialog->chkSetup->Checked());
    EXPECT_EQ(dialog->btnOk->Caption(), L"OK");
    EXPECT_TRUE(dialog->btnOk->Default());
  }
  auto dialog = CreateAt<TSetupComlite>(96);
  dialog->Show();
  const LONG_PTR style = GetWindowLongPtrW(dialog->Handle(), GWL_STYLE);
  // WS_CAPTION is made of two bits, so the masked value is compared with the whole constant; a
  // plain truth test would pass with a border alone.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(style & WS_THICKFRAME) << "not resizable";
  // The list's type is spelled out because the two pointers are of different classes, from which
  // no common type can be deduced.
  for (TControl* control : std::initializer_list<TControl*>{dialog->chkSetup, dialog->btnOk})
    EXPECT_TRUE(GetWindowLongPtrW(control->Handle(), GWL_STYLE) & WS_TABSTOP);
  // SendMessageW returns only after the click has been handled, so the result can be read at once.
  // The dialog was opened with Show, so no modal loop is running.
  SendMessageW(dialog->btnOk->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  EXPECT_FALSE(dialog->Visible());
}

TEST(SetupWindows, TheSplashRegistersItsClassAndThenItsTwoMessages) {
  // Generation mode shows the registrations: a registered form class writes
  // its section at once, each registered message its line in "!Strings".
  LangTranslator_Initialization();
  TTempFolder folder;
  // The file name and the mode must be set before the registration below, because the form's
  // section is written during that call.
  LangFileName = folder.Path() + L"Uninstall.lang";
  GenAllMode = true;
  StartStringsGeneration();
  frmSetupLogo_Initialization();
  StopStringsGeneration();
  // Switched off again right away: the last part of this test needs the normal mode.
  GenAllMode = false;
  wchar_t sections[64] = {}, heading[64] = {};
  GetPrivateProfileSectionNamesW(sections, 64, LangFileName.c_str());
  GetPrivateProfileStringW(L"TLogo", L"TLogo.Label1.Caption", L"", heading, 64, LangFileName.c_str());
  LangTranslator_Finalization();
  // The section names come back separated by null characters, so the comparison goes by length: 5
  // + 1 for "TLogo" and 8 + 1 for "!Strings" make 15.
  EXPECT_EQ(std::wstring(sections, 15), std::wstring(L"TLogo\0!Strings\0", 15)) << "the form's section comes first";
  EXPECT_STREQ(heading, L"Установка ДКР 1.0");

  const std::vector<TRegisteredString> registered = RegisteredStrings();
  // Other units may have registered texts earlier, so only the last two entries are looked at.
  // Without this check a shorter list would make the index size() - 2 wrap around.
  ASSERT_GE(registered.size(), 2u);
  EXPECT_EQ(registered[registered.size() - 2].Ident, L"rs_setup_Install");
  EXPECT_EQ(registered[registered.size() - 2].ResString, &rs_setup_Install);
  EXPECT_STREQ(rs_setup_Install.c_str(), L"Установка ДКР");
  EXPECT_EQ(registered.back().Ident, L"rs_setup_uninstall");
  EXPECT_EQ(registered.back().ResString, &rs_setup_uninstall);
  EXPECT_STREQ(rs_setup_uninstall.c_str(), L"Удаление ДКР");
  // Outside generation mode a registered class builds no form.
  const size_t forms = Application().Forms().size();
  fmSetupComplite_Initialization();
  EXPECT_EQ(Application().Forms().size(), forms);
  // The dialog's initialization adds no message either.
  EXPECT_EQ(RegisteredStrings().size(), registered.size());
}

// Starts a real program once per case and looks at its splash from outside, by window class and by
// the position of the child windows.
TEST(SetupWindows, ARunShowsTheWordmarkUnlessTheSwitchHidesIt) {
  struct TCase {
    const wchar_t* Arguments;
    bool Wordmark;
  };
  // The second and third cases vary the prefix and the letter case. The last has two dashes and so
  // is not the switch: the wordmark stays.
  for (const TCase& c : {TCase{L"", true}, TCase{L"/NoOrvantisLogo", false}, TCase{L"\\noorvantislogo", false},
                         TCase{L"--NoOrvantisLogo", true}}) {
    SCOPED_TRACE(ToNarrow(c.Arguments));
    // The probe's removal step keeps the splash up long enough for a loaded
    // machine to look at it.
    TProgramRun run(L"\"" + TestBinFolder() + L"entry-probe.exe\" /sleep:5000 " + c.Arguments);
    HWND splash = run.WaitForWindow(L"TLogo");
    ASSERT_NE(splash, nullptr);
    // Its controls' windows and the removal heading follow the window's own.
    HWND wordmark = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      // The children are found by their places in the 96 layout. A hidden wordmark must be found
      // as well, since the wait covers the cases with the switch too.
      wordmark = ChildAt(splash, 21, 96);
      return wordmark && StoredWindowText(ChildAt(splash, 105, 15)) == L"Удаление ДКР";
    })) << "the splash never showed the wordmark's place and the removal heading";
    // IsWindowVisible returns an integer, turned into a bool here to compare with the expected
    // one.
    EXPECT_EQ(IsWindowVisible(wordmark) != FALSE, c.Wordmark);
    EXPECT_TRUE(IsWindowVisible(ChildAt(splash, 18, 10))) << "the product picture";
    EXPECT_EQ(StoredWindowText(ChildAt(splash, 105, 15)), L"Удаление ДКР");
    // In a real removal both version labels are emptied; the layout's captions must not show.
    EXPECT_EQ(StoredWindowText(ChildAt(splash, 105, 58)), L"");
    EXPECT_EQ(StoredWindowText(ChildAt(splash, 183, 58)), L"");
    EXPECT_FALSE(run.ShowsWindowBeforeExit(L"TSetupComlite", true, 60000));
    // Waiting for the end here also keeps the next case from finding this run's splash.
    EXPECT_EQ(run.WaitForExit(), 0u);
  }
}
