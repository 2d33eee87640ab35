/*
 * Lays out a borderless splash window in its constructor and keeps its heading, step line and
 * progress bar up to date. Progress arrives as a posted message without data: WndProc fetches the
 * latest step name and counts, sets the step line and hands the counts to ShowProgress. The
 * heading changes separately, through SetInstall. The texts it chooses from are registered at
 * start-up together with the form class.
 */
#include "window/frmSetupLogo.h"

#include <algorithm>

#include "Controls.h"  // PlaceControl
#include "LangGeneration.h"
#include "common/uSetupFunc.h"

TResourceString rs_setup_Install{L"Установка ДКР"};
TResourceString rs_setup_uninstall{L"Удаление ДКР"};

TLogo* Logo = nullptr;

namespace {
constexpr TColor kFrameGrey = RGB(181, 181, 181);
constexpr TColor kHeadingGrey = RGB(133, 133, 133);
constexpr TColor kVersionGrey = RGB(89, 89, 89);
constexpr TColor kBarBlue = RGB(52, 96, 156);  // the product picture's blue

void SetVersionLabel(TLabel& aLabel, TFontStyles aStyle) {
  aLabel.SetWordWrap(true);
  aLabel.Font().SetName(L"Tahoma");
  aLabel.Font().SetHeight(-11);
  aLabel.Font().SetPitch(fpVariable);
  aLabel.Font().SetColor(kVersionGrey);
  aLabel.Font().SetQuality(fqClearType);
  aLabel.Font().SetStyle(aStyle);
  aLabel.SetCaption(L"lbVersion");
}
}  // namespace

TLogo::TLogo(TComponent* aOwner) : TForm(aOwner) {
  SetName(L"Logo");
  SetCaption(L"Logo");
  SetBorderStyle(bsNone);
  SetClientSize(381, 124);
  SetPosition(poScreenCenter);
  SetColor(clWhite);
  Font().SetName(L"Tahoma");
  Font().SetHeight(-11);
  Font().SetCharset(DEFAULT_CHARSET);

  // Created before the other controls and as large as the client area, so it serves as their
  // background and its pen draws the window's frame.
  Shape1 = PlaceControl<TShape>(this, L"Shape1", 0, 0, 381, 124);
  Shape1->Brush().SetColor(clWhite);
  Shape1->Pen().SetColor(kFrameGrey);
  Shape1->Pen().SetWidth(1);

  Image1 = PlaceControl<TImage>(this, L"Image1", 18, 10, 72, 72);
  Image1->SetAutoSize(true);
  Image1->Picture().LoadFromResourceName(nullptr, L"PRODUCT");

  Label1 = PlaceControl<TLabel>(this, L"Label1", 105, 15, 256, 41);
  Label1->SetWordWrap(true);
  Label1->SetTransparent(true);
  Label1->Font().SetName(L"Tahoma");
  Label1->Font().SetHeight(-13);
  Label1->Font().SetStyle(fsBold);
  Label1->Font().SetColor(kHeadingGrey);
  Label1->Font().SetCharset(RUSSIAN_CHARSET);
  Label1->Font().SetQuality(fqClearTypeNatural);
  Label1->SetCaption(L"Установка ДКР 1.0");

  imgOrvantisLogo = PlaceControl<TImage>(this, L"imgOrvantisLogo", 21, 96, 64, 12);
  imgOrvantisLogo->SetAutoSize(true);
  imgOrvantisLogo->SetStretch(true);
  imgOrvantisLogo->Picture().LoadFromResourceName(nullptr, L"WORDMARK");

  lbVersion = PlaceControl<TLabel>(this, L"lbVersion", 105, 58, 72, 50);
  SetVersionLabel(*lbVersion, 0);
  lblVersionValues = PlaceControl<TLabel>(this, L"lblVersionValues", 183, 58, 72, 50);
  SetVersionLabel(*lblVersionValues, fsBold);

  // One line under the heading's two-line area, so that a heading of any
  // length (wrapped, and cut off after its second line) and the step never
  // share a pixel. It lies over the version labels, which the removal leaves
  // empty. Empty until the entry names a step.
  lblStep = PlaceControl<TLabel>(this, L"lblStep", 105, 60, 256, 16);
  lblStep->SetTransparent(true);
  lblStep->Font().SetName(L"Tahoma");
  lblStep->Font().SetHeight(-11);
  lblStep->Font().SetColor(kVersionGrey);
  lblStep->Font().SetQuality(fqClearType);

  // Below the step line, beside the wordmark; hidden and empty until a long
  // step reports, so that the window looks as before on the short ones.
  pbProgress = PlaceControl<TProgressBar>(this, L"pbProgress", 105, 81, 256, 8);
  pbProgress->SetBarColor(kBarBlue);
  pbProgress->SetFrameColor(kFrameGrey);
  pbProgress->SetVisible(false);
  lblProgress = PlaceControl<TLabel>(this, L"lblProgress", 105, 93, 256, 16);
  lblProgress->SetTransparent(true);
  lblProgress->Font().SetName(L"Tahoma");
  lblProgress->Font().SetHeight(-11);
  lblProgress->Font().SetColor(kVersionGrey);
  lblProgress->Font().SetQuality(fqClearType);

  // Assigned last, so that imgOrvantisLogo, which the handler uses, exists whenever it runs.
  SetOnCreate([this](TObject* aSender) { FormCreate(aSender); });
}

void TLogo::FormCreate(TObject*) { imgOrvantisLogo->SetVisible(!HasNoLogoSwitch()); }

// Until the first call the heading keeps the constructor's caption even though FInstall is already
// false, so the removal has to call this with false too.
void TLogo::SetInstall(bool aValue) {
  FInstall = aValue;
  Label1->SetCaption(aValue ? rs_setup_Install.str() : rs_setup_uninstall.str());
}

void TLogo::ShowProgress(const TStepProgress& aProgress) {
  if (lblProgress->Caption() != aProgress.Text) lblProgress->SetCaption(aProgress.Text);
  // Without a total there is nothing to measure against: the text set above stays, and the bar is
  // hidden and emptied.
  if (aProgress.Total <= 0) {
    pbProgress->SetVisible(false);
    pbProgress->SetProgress(0, 0);
    return;
  }
  // A hidden bar counts as a new one, so a step that happens to have the same total as an earlier
  // one starts from its own count.
  const bool sameTotal = pbProgress->Visible() && pbProgress->Max() == aProgress.Total;
  // With a total of 100 and the bar at 60, a late count of 40 leaves it at 60; a count of 10 out
  // of 200 is a new total and moves it back to 10.
  pbProgress->SetProgress(sameTotal ? std::max(aProgress.Done, pbProgress->Position()) : aProgress.Done,
                          aProgress.Total);
  pbProgress->SetVisible(true);
}

LRESULT TLogo::WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) {
  // Several queued messages may all show the same newest state, which does no harm because
  // unchanged captions are left alone and the bar keeps its place.
  if (aMessage == kProgressPosted) {
    const std::wstring step = LatestStepName();
    if (lblStep->Caption() != step) lblStep->SetCaption(step);
    ShowProgress(LatestStepProgress());
    return 0;
  }
  return TForm::WndProc(aMessage, aWParam, aLParam);
}

void TLogo::CreateParams(TCreateParams& aParams) {
  // The base class fills the structure first; the flags are then added to its values instead of
  // replacing them.
  TForm::CreateParams(aParams);
  aParams.WindowClassStyle |= CS_DROPSHADOW;
  aParams.ExStyle |= WS_EX_TOOLWINDOW;
}

void frmSetupLogo_Initialization() {
  RegisterFormClass(FormClassOf<TLogo>(L"TLogo"));
  REGISTER_RESOURCE_STRINGS(rs_setup_Install, rs_setup_uninstall);
}
