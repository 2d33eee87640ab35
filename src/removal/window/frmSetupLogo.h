// The splash window shown while the product is removed: a small borderless
// white panel with the product picture, the heading, the maker's wordmark and
// two version labels, framed by one grey pixel.
#pragma once

#include "ExtCtrls.h"
#include "LangTranslator.h"
#include "common/StepProgress.h"
#include "ResourceStrings.h"
#include "StdCtrls.h"

extern TResourceString rs_setup_Install;    // "Установка ДКР"
extern TResourceString rs_setup_uninstall;  // "Удаление ДКР"

class TLogo : public TForm {
public:
  TImage* Image1;
  TLabel* Label1;
  TShape* Shape1;
  TImage* imgOrvantisLogo;
  TLabel* lbVersion;
  TLabel* lblVersionValues;
  TLabel* lblStep;  // under the heading: the removal's current step
  TProgressBar* pbProgress;  // a long step's bar, shown while its total is known
  TLabel* lblProgress;       // under the bar: a long step's count line

  // What the removal's thread posts to this window when it has a step or
  // progress to show; the window then shows the latest (StepProgress.h).
  static constexpr UINT kProgressPosted = WM_APP + 1;

  explicit TLogo(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TLogo"; }

  // The wordmark shows unless the command line switches it off.
  void FormCreate(TObject* Sender);

  bool Install() const { return FInstall; }
  // Sets the heading to the installation's or the removal's words, on every
  // write, so that it reads in the language current at that moment.
  void SetInstall(bool aValue);

  // The count line, and the bar where aProgress has a total. Within one total
  // the bar only moves forward.
  void ShowProgress(const TStepProgress& aProgress);

protected:
  // The borderless window casts the system's shadow and, as a tool window,
  // has no button on the taskbar.
  void CreateParams(TCreateParams& aParams) override;
  LRESULT WndProc(UINT aMessage, WPARAM aWParam, LPARAM aLParam) override;

private:
  bool FInstall = false;
};

// The one splash window of the run, while the entry shows it; null otherwise.
extern TLogo* Logo;

void frmSetupLogo_Initialization();
