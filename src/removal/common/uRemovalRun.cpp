/*
 * Holds the Russian texts of an uninstall run: its usage list, the reasons it may stop early, and
 * the step names and count lines of the splash window. The strings are plain globals that other
 * code formats, so the number and order of their placeholders are a contract with that code.
 * uRemovalRun_Initialization registers each of them, and a new string needs its place there as
 * well as its extern in the header.
 */
#include "common/uRemovalRun.h"

#include "LangTranslator.h"

// The switches and exit codes are literal text here, so a change to either in the program has to
// be repeated in this list by hand.
TResourceString rs_setup_UninstallUsage{
    L"Удаление ДКР с этого компьютера.\r\n"
    L"\r\n"
    L"uninstall.exe [/quiet | /passive] [/log <файл>] [/norestart] [-ru | -en]\r\n"
    L"\r\n"
    L"/quiet, /q — без окон и сообщений\r\n"
    L"/passive — только окно удаления; ничто не ждёт нажатия\r\n"
    L"/log <файл>, /l <файл> — записать ход удаления в файл (UTF-8)\r\n"
    L"/norestart — не перезагружать компьютер (программа не перезагружает его никогда)\r\n"
    L"-ru, -en — язык программы\r\n"
    L"/?, /help — этот список; ничего не удаляется\r\n"
    L"\r\n"
    L"Коды завершения:\r\n"
    L"0 — продукт удалён (или не был установлен)\r\n"
    L"1603 — удаление завершилось ошибкой\r\n"
    L"1618 — уже идёт другое удаление\r\n"
    L"1622 — нельзя записать файл журнала\r\n"
    L"1625 — нет прав администратора\r\n"
    L"87 — ключ указан неверно\r\n"
    L"3010 — удаление завершится после перезагрузки"};
TResourceString rs_setup_LogFileMissing{L"После ключа %s должно стоять имя файла журнала."};
// Takes the log file's name first and the reason second, on a line of its own.
TResourceString rs_setup_LogFileError{L"Не удалось открыть файл журнала \"%s\".\r\n%s"};
TResourceString rs_setup_LogFileInProductFolder{
    L"Файл журнала \"%s\" лежит в папке программы, которую удаление удаляет целиком. Укажите файл журнала вне "
    L"папки %s."};
TResourceString rs_setup_UninstallAdminNeed{
    L"Для удаления ДКР необходимы права администратора. Запустите программу от имени администратора."};
TResourceString rs_setup_UninstallRunning{
    L"Удаление ДКР уже выполняется другой копией программы. Дождитесь его окончания."};
// Ends with a line break and has no placeholder, because the reason is appended after it.
TResourceString rs_setup_LockError{
    L"Не удалось проверить, что другое удаление ДКР не выполняется. Ничего не удалено.\r\n"};
TResourceString rs_setup_StepStopServices{L"Остановка служб"};
TResourceString rs_setup_StepDeleteFiles{L"Удаление файлов"};
TResourceString rs_setup_StepRemoveFolder{L"Удаление папки программы"};
TResourceString rs_setup_StepRemoveEntry{L"Удаление записи из списка программ"};
TResourceString rs_setup_ProgressCounting{L"Подсчёт файлов: %s"};
// The figures are text and not numbers, so they can be passed already grouped by GroupedNumber:
// the amount done first, then the total.
TResourceString rs_setup_ProgressFiles{L"Удаление файлов: %s из %s"};
TResourceString rs_setup_ProgressFolders{L"Удаление папок: %s из %s"};
TResourceString rs_setup_ProgressServiceWait{L"Ожидание остановки службы %s: %s с"};
// A no-break space, so 48210 reads as "48 210" and is not split between two lines.
TResourceString rs_setup_DigitGroupSeparator{L"\u00A0"};

void uRemovalRun_Initialization() {
  REGISTER_RESOURCE_STRINGS(rs_setup_UninstallUsage, rs_setup_LogFileMissing, rs_setup_LogFileError,
                            rs_setup_LogFileInProductFolder, rs_setup_UninstallAdminNeed, rs_setup_UninstallRunning,
                            rs_setup_StepStopServices, rs_setup_StepDeleteFiles, rs_setup_StepRemoveFolder,
                            rs_setup_StepRemoveEntry);
  REGISTER_RESOURCE_STRINGS(rs_setup_LockError);
  REGISTER_RESOURCE_STRINGS(rs_setup_ProgressCounting, rs_setup_ProgressFiles, rs_setup_ProgressFolders,
                            rs_setup_ProgressServiceWait, rs_setup_DigitGroupSeparator);
}
