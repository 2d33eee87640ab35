#include "uSetupFunc.h"

#include "DefaultLanguage.h"
#include "LangTranslator.h"
#include "SysUtils.h"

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
TResourceString rs_setup_InstallError{L"Установка ДКР завершилась ошибкой.\r\n"};
TResourceString rs_setup_AdminNeed{L"Для установки необходимы права администратора!"};
TResourceString rs_setup_ApplicationTitle{L"Установка Орвантис ПРВ"};

bool HasNoLogoSwitch() { return FindCmdLineSwitch(L"NoOrvantisLogo", L"-/\\"); }

bool HasCheckVersionSwitch() { return FindCmdLineSwitch(L"CheckVersionBeforeInstall", L"-/\\"); }

void ApplyLanguageSwitches() {
  if (FindCmdLineSwitch(LangRu.Code, L"-/")) StoreDefaultLanguage(LangRu.ID);
  if (FindCmdLineSwitch(LangEn.Code, L"-/")) StoreDefaultLanguage(LangEn.ID);
}

void uSetupFunc_Initialization() {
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
}

void uSetupFunc_Finalization() {}
