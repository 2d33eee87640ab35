/*
 * Holds the Russian texts that setup and removal show, and reads their command-line switches. Each
 * text is a global object that starts with its built-in wording; uSetupFunc_Initialization then
 * registers its address under an identifier, which is how the language code comes to know it. The
 * switch functions keep no state of their own: each call searches the command line anew.
 */
#include "uSetupFunc.h"

#include "DefaultLanguage.h"
#include "LangTranslator.h"
#include "SysUtils.h"

// The first %s is the version about to be installed, the second the one already there. Plain
// placeholders take their arguments in turn, so a translation has to keep this order.
TResourceString rs_setup_CompareVersion{
    L"Версия устанавливаемого сервера лицензирования (%s) меньше чем версия уже установленного сервера "
    L"лицензирования (%s). \r\nЗаменить сервер лицензирования?"};
TResourceString rs_setup_Driver{L"Драйвер"};
TResourceString rs_setup_Service{L"Служба"};
TResourceString rs_setup_Build{L"Сборка"};
TResourceString rs_setup_ProductName{L"Орвантис: Сервер ДКР"};
TResourceString rs_err_ServiceNotStopped{L"Не удалось остановить сервер лицензирования для обновления."};
TResourceString rs_setup_UninstallSuccess{L"Удаление ДКР успешно завершено."};
TResourceString rs_setup_InstallSuccess{L"Установка ДКР успешно завершена!"};
// Ends with a line break, so that text appended to it starts on a line of its own.
TResourceString rs_setup_InstallError{L"Установка ДКР завершилась ошибкой.\r\n"};
TResourceString rs_setup_AdminNeed{L"Для установки необходимы права администратора!"};
TResourceString rs_setup_ApplicationTitle{L"Установка Орвантис ПРВ"};
TResourceString rs_err_ServiceNotRemoved{L"Не удалось удалить службу %s."};
TResourceString rs_err_FileNotRemoved{L"Не удалось удалить файл %s."};
TResourceString rs_err_FolderNotRemoved{L"Не удалось удалить папку %s."};
TResourceString rs_setup_Remains{L"На компьютере осталось:"};
TResourceString rs_setup_RemainsService{L"служба %s"};
TResourceString rs_setup_RemainsFolder{L"папка %s"};
TResourceString rs_setup_RemainsKey{L"раздел реестра %s"};
TResourceString rs_err_UninstallKeyNotCreated{L"Не удалось создать раздел реестра %s."};

// The last argument lists the accepted prefix characters: "-", "/" and, escaped, "\".
bool HasNoLogoSwitch() { return FindCmdLineSwitch(L"NoOrvantisLogo", L"-/\\"); }

bool HasCheckVersionSwitch() { return FindCmdLineSwitch(L"CheckVersionBeforeInstall", L"-/\\"); }

void ApplyLanguageSwitches() {
  // The two tests are independent, not either-or: with both switches given, English is stored
  // last. With neither, nothing is stored. Unlike the switches above, "\" is no prefix here.
  if (FindCmdLineSwitch(LangRu.Code, L"-/")) StoreDefaultLanguage(LangRu.ID);
  if (FindCmdLineSwitch(LangEn.Code, L"-/")) StoreDefaultLanguage(LangEn.ID);
}

void uSetupFunc_Initialization() {
  // Each identifier repeats its variable's name. A new text needs its definition above, its extern
  // in the header and a line here.
  RegisterResourceString(&rs_setup_CompareVersion, L"rs_setup_CompareVersion");
  RegisterResourceString(&rs_setup_Driver, L"rs_setup_Driver");
  RegisterResourceString(&rs_setup_Service, L"rs_setup_Service");
  RegisterResourceString(&rs_setup_Build, L"rs_setup_Build");
  RegisterResourceString(&rs_setup_ProductName, L"rs_setup_ProductName");
  RegisterResourceString(&rs_err_ServiceNotStopped, L"rs_err_ServiceNotStopped");
  RegisterResourceString(&rs_setup_UninstallSuccess, L"rs_setup_UninstallSuccess");
  RegisterResourceString(&rs_setup_InstallSuccess, L"rs_setup_InstallSuccess");
  RegisterResourceString(&rs_setup_InstallError, L"rs_setup_InstallError");
  RegisterResourceString(&rs_setup_AdminNeed, L"rs_setup_AdminNeed");
  RegisterResourceString(&rs_setup_ApplicationTitle, L"rs_setup_ApplicationTitle");
  RegisterResourceString(&rs_err_ServiceNotRemoved, L"rs_err_ServiceNotRemoved");
  RegisterResourceString(&rs_err_FileNotRemoved, L"rs_err_FileNotRemoved");
  RegisterResourceString(&rs_err_FolderNotRemoved, L"rs_err_FolderNotRemoved");
  RegisterResourceString(&rs_setup_Remains, L"rs_setup_Remains");
  RegisterResourceString(&rs_setup_RemainsService, L"rs_setup_RemainsService");
  RegisterResourceString(&rs_setup_RemainsFolder, L"rs_setup_RemainsFolder");
  RegisterResourceString(&rs_setup_RemainsKey, L"rs_setup_RemainsKey");
  RegisterResourceString(&rs_err_UninstallKeyNotCreated, L"rs_err_UninstallKeyNotCreated");
}

void uSetupFunc_Finalization() {}
