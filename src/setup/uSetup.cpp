/*
 * Defines the toolkit's Russian messages and registers them as resource strings at start-up. The
 * %s and %d places are filled by position, so a text and the code that formats it must change
 * together.
 */
#include "uSetup.h"

TResourceString rs_err_ServiceStartError{L"Не удалось запустить службу."};
TResourceString rs_err_ServiceNotFound{L"Служба %s не найдена."};
TResourceString rs_err_FileNotExist{L"Файл не существует."};
// Ends in a line break, so that text added to it begins on a new line.
TResourceString rs_err_FileBlocked{L"Файл недоступен или заблокирован.\r\n"};
TResourceString rs_err_ServiceNotResponding{L"Служба %s не отвечает: состояние «%s» не изменилось за %d с."};
TResourceString rs_err_ServiceWaitTooLong{L"Служба %s не отвечает: состояние «%s» длится дольше %d с."};
TResourceString rs_setup_ServiceStartPending{L"ожидает запуска"};
TResourceString rs_setup_ServiceStopPending{L"ожидает остановки"};
TResourceString rs_err_ProcessNotResponding{L"Программа %s не завершилась за %d с."};
// The count of targets comes before the count of sources: one target and no sources read as 1,
// then 0.
TResourceString rs_err_UpdateFileLists{
    L"Не удалось обновить службу %s: файлов назначения %d, исходных файлов %d. Нужно не меньше двух файлов "
    L"назначения и не меньше, чем исходных."};

TResourceString rs_err_LinkFolderRefused{
    L"Папка ярлыков не удалена: её путь должен вести в папку внутри папки «Программы» меню «Пуск»."};
TResourceString rs_err_FirewallFileNotFound{L"Программа не добавлена в исключения брандмауэра: файл %s не найден."};

// A new string needs a place in this list as well as its definition above.
void uSetup_Initialization() {
  REGISTER_RESOURCE_STRINGS(rs_err_ServiceStartError, rs_err_ServiceNotFound, rs_err_FileNotExist, rs_err_FileBlocked,
                            rs_err_ServiceNotResponding, rs_err_ServiceWaitTooLong, rs_setup_ServiceStartPending,
                            rs_setup_ServiceStopPending, rs_err_ProcessNotResponding, rs_err_UpdateFileLists,
                            rs_err_LinkFolderRefused, rs_err_FirewallFileNotFound);
}
