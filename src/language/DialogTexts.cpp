/*
 * Replaces the wording of the dialog resource strings with Russian texts and registers each string
 * under an identifier. InstallDialogTexts walks one static table and hands each row to
 * SetDialogText, which changes the string object itself through its pointer. The table's row order
 * is therefore the order of registration.
 */
#include "DialogTexts.h"

#include "Consts.h"

void SetDialogText(TResourceString* aResString, const wchar_t* aText, std::wstring_view aIdent) {
  // The Russian texts are string literals: static storage, valid for the whole run.
  aResString->SetText(aText);
  // Registration comes second, so the string already carries its Russian text when it is handed
  // over.
  RegisterResourceString(aResString, aIdent);
}

void InstallDialogTexts() {
  // Ident repeats the variable's name by hand and the compiler does not compare the two, so a new
  // or renamed row needs both changed together.
  struct TDialogText {
    TResourceString* ResString;
    const wchar_t* Text;
    const wchar_t* Ident;
  };
  // An "&" marks the next letter as the access key: "П&овторить" answers to "о". Equal captions
  // such as those of SYesButton and SMsgDlgYes belong to separate string objects, so each needs
  // its own row.
  static const TDialogText texts[] = {
      {&SOKButton, L"ОК", L"SOKButton"},
      {&SCancelButton, L"Отмена", L"SCancelButton"},
      {&SYesButton, L"&Да", L"SYesButton"},
      {&SNoButton, L"&Нет", L"SNoButton"},
      {&SHelpButton, L"&Помощь", L"SHelpButton"},
      {&SCloseButton, L"&Закрыть", L"SCloseButton"},
      {&SIgnoreButton, L"&Игнорировать", L"SIgnoreButton"},
      {&SRetryButton, L"П&овторить", L"SRetryButton"},
      {&SAbortButton, L"Прервать", L"SAbortButton"},
      {&SAllButton, L"&Все", L"SAllButton"},
      {&SMsgDlgWarning, L"Внимание", L"SMsgDlgWarning"},
      {&SMsgDlgError, L"Ошибка", L"SMsgDlgError"},
      {&SMsgDlgInformation, L"Информация", L"SMsgDlgInformation"},
      {&SMsgDlgConfirm, L"Подтверждение", L"SMsgDlgConfirm"},
      {&SMsgDlgYes, L"&Да", L"SMsgDlgYes"},
      {&SMsgDlgNo, L"&Нет", L"SMsgDlgNo"},
      {&SMsgDlgOK, L"ОК", L"SMsgDlgOK"},
      {&SMsgDlgCancel, L"Отмена", L"SMsgDlgCancel"},
      {&SMsgDlgHelp, L"&Помощь", L"SMsgDlgHelp"},
      {&SMsgDlgHelpNone, L"Помощь недоступна", L"SMsgDlgHelpNone"},
      {&SMsgDlgHelpHelp, L"Помощь", L"SMsgDlgHelpHelp"},
      {&SMsgDlgAbort, L"П&рервать", L"SMsgDlgAbort"},
      {&SMsgDlgRetry, L"П&овторить", L"SMsgDlgRetry"},
      {&SMsgDlgIgnore, L"&Игнорировать", L"SMsgDlgIgnore"},
      {&SMsgDlgAll, L"&Все", L"SMsgDlgAll"},
      {&SMsgDlgNoToAll, L"Н&ет для Всех", L"SMsgDlgNoToAll"},
      {&SMsgDlgYesToAll, L"Да для В&сех", L"SMsgDlgYesToAll"},
      {&SConfirmCreateDir, L"Указанный каталог не существует. Создать его?", L"SConfirmCreateDir"},
      {&SSelectDirCap, L"Выберите каталог", L"SSelectDirCap"},
      {&SDirNameCap, L"&Имя каталога:", L"SDirNameCap"},
      {&SDrivesCap, L"&Приводы:", L"SDrivesCap"},
      {&SDirsCap, L"&Каталоги:", L"SDirsCap"},
      {&SFilesCap, L"&Файлы: (*.*)", L"SFilesCap"},
      {&SNetworkCap, L"&Сеть...", L"SNetworkCap"},
  };
  for (const TDialogText& text : texts) SetDialogText(text.ResString, text.Text, text.Ident);
}
