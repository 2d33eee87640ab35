/*
 * Builds a small fixed-size dialog entirely in code and registers its class under the name that
 * ClassName() returns, so the two strings have to stay equal.
 */
#include "window/fmSetupComplite.h"

#include "Controls.h"  // PlaceControl
#include "LangGeneration.h"

TSetupComlite::TSetupComlite(TComponent* aOwner) : TForm(aOwner) {
  SetName(L"SetupComlite");
  SetCaption(L"Прграмма установки");
  SetBorderStyle(bsDialog);
  SetClientSize(329, 146);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  Font().SetName(L"Tahoma");
  Font().SetHeight(-11);

  lbl1 = PlaceControl<TLabel>(this, L"lbl1", 28, 19, 263, 32);
  lbl1->SetWordWrap(true);
  lbl1->SetCaption(L"Установка ДКР успешно завершена!");

  // Created in tab order: the check box first, then the button.
  chkSetup = PlaceControl<TCheckBox>(this, L"chkSetup", 28, 61, 263, 30);
  chkSetup->SetWordWrap(true);
  chkSetup->SetChecked(true);
  chkSetup->SetCaption(L"Запустить утилиту управления ДКР");

  btnOk = PlaceControl<TButton>(this, L"btnOk", 122, 108, 75, 25);
  btnOk->SetCaption(L"OK");
  btnOk->SetDefault(true);
  // A modal result on the button ends a modal showing with mrOk, so no click handler is attached.
  btnOk->SetModalResult(mrOk);
}

void fmSetupComplite_Initialization() { RegisterFormClass(FormClassOf<TSetupComlite>(L"TSetupComlite")); }
