// The completion dialog that announces a finished installation. This program
// never shows it; its class is registered so that its texts take part in
// generated language files.
#pragma once

#include "LangTranslator.h"
#include "StdCtrls.h"

class TSetupComlite : public TForm {
public:
  TLabel* lbl1;
  TCheckBox* chkSetup;
  TButton* btnOk;

  explicit TSetupComlite(TComponent* aOwner);
  std::wstring ClassName() const override { return L"TSetupComlite"; }
};

void fmSetupComplite_Initialization();
