/*
 * Holds the Russian texts shared by installing and uninstalling, and reads three choices from the
 * command line. The texts are globals filled in by the code that shows them, so their placeholders
 * must keep their number and order. uSetupFunc_Initialization registers each of them, while the
 * switch functions keep no state and search the command line anew on every call.
 */
#include "common/uSetupFunc.h"

#include "LangTranslator.h"
#include "SysUtils.h"

// The version about to be installed comes first, the one already installed second.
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
// Ends with a line break so that details can follow on the next line.
TResourceString rs_setup_InstallError{L"Установка ДКР завершилась ошибкой.\r\n"};
TResourceString rs_setup_AdminNeed{L"Для установки необходимы права администратора!"};
TResourceString rs_setup_ApplicationTitle{L"Установка Орвантис ПРВ"};
TResourceString rs_err_ServiceNotRemoved{L"Не удалось удалить службу %s."};
TResourceString rs_err_FileNotRemoved{L"Не удалось удалить файл %s."};
TResourceString rs_err_FolderNotRemoved{L"Не удалось удалить папку %s."};
// RefuseToSchedule fills this and the folder's message with the same three values: the path, the
// account that may change the folder, and that folder. Reordering the placeholders in one of them
// would swap the names shown.
TResourceString rs_err_FileNotScheduled{
    L"Файл %s не удалён и не оставлен на удаление при перезагрузке: %s может менять папку %s, и к перезагрузке "
    L"этот путь может вести в другое место."};
TResourceString rs_err_FolderNotScheduled{
    L"Папка %s не удалена и не оставлена на удаление при перезагрузке: %s может менять папку %s, и к перезагрузке "
    L"этот путь может вести в другое место."};
TResourceString rs_setup_AwaitingRestart{L"Удаляется при следующей перезагрузке:"};
// The original path comes first, then the place the file was moved to.
TResourceString rs_setup_AwaitingRestartMoved{L"%s (перемещён в %s)"};
TResourceString rs_setup_Remains{L"На компьютере осталось:"};
TResourceString rs_setup_RemainsService{L"служба %s"};
TResourceString rs_setup_RemainsFolder{L"папка %s"};
TResourceString rs_setup_RemainsKey{L"раздел реестра %s"};
TResourceString rs_err_UninstallKeyNotCreated{L"Не удалось создать раздел реестра %s."};
TResourceString rs_setup_Publisher{L"ORVANTIS"};

// Unlike the language switches, this one and the version check also accept a backslash as the
// prefix.
bool HasNoLogoSwitch() { return FindCmdLineSwitch(L"NoOrvantisLogo", L"-/\\"); }

bool HasCheckVersionSwitch() { return FindCmdLineSwitch(L"CheckVersionBeforeInstall", L"-/\\"); }

std::optional<LANGID> LanguageSwitch() {
  // English is looked for first, so it wins when both codes are given, whatever their order on the
  // command line. With neither, the empty result leaves the choice of language to the caller.
  if (FindCmdLineSwitch(LangEn.Code, L"-/")) return LangEn.ID;
  if (FindCmdLineSwitch(LangRu.Code, L"-/")) return LangRu.ID;
  return std::nullopt;
}

void uSetupFunc_Initialization() {
  REGISTER_RESOURCE_STRINGS(rs_setup_CompareVersion, rs_setup_Driver, rs_setup_Service, rs_setup_Build,
                            rs_setup_ProductName, rs_err_ServiceNotStopped, rs_setup_UninstallSuccess,
                            rs_setup_InstallSuccess, rs_setup_InstallError, rs_setup_AdminNeed,
                            rs_setup_ApplicationTitle, rs_err_ServiceNotRemoved, rs_err_FileNotRemoved,
                            rs_err_FolderNotRemoved, rs_err_FileNotScheduled, rs_err_FolderNotScheduled,
                            rs_setup_AwaitingRestart, rs_setup_AwaitingRestartMoved, rs_setup_Remains, rs_setup_RemainsService, rs_setup_RemainsFolder,
                            rs_setup_RemainsKey, rs_err_UninstallKeyNotCreated, rs_setup_Publisher);
}
