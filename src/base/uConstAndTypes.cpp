/*
 * Defines the base library's message templates and ties them to error codes at start-up. The
 * initialization enters the messages for translation, adds a catalogue row for each fixed code
 * under one of three error classes, and lastly has codes handed out for the three messages that
 * have none. A row refers to its message object rather than to a copy of the text, so a later
 * language change shows in the errors raised after it.
 */
#include "uConstAndTypes.h"

#include "SysUtils.h"

TResourceString s_err_ElementNotExist{L"Запрошенный элемент не существует. [%s]"};
TResourceString s_err_CRC32Error{L"Ошибка контрольной суммы. [%s]"};
TResourceString s_err_ExecutePlaceError{L"Неверный контекст исполнения."};
TResourceString s_err_InvalidParams{L"Неверный тип параметра! %s"};
TResourceString s_err_WrongParam{L"Неверное содержание параметра [%s]"};
TResourceString s_err_MethodNotFound{L"Метод не найден. [%s]"};
TResourceString s_err_CannotResolveHostname{L"Сетевой адрес не существует \"%s\""};
// The first %s is the remote computer, the second what the connection was made to: "srv" and
// "8080" give "[srv] ... [8080]". A translation has to keep this order.
TResourceString s_err_ConnectionRefused{L"Ошибка подключения. Удаленный компьютер [%s] отверг соединение на [%s]."};
TResourceString s_err_UrlIsEmpty{L"Сетевой адрес не указан"};
TResourceString s_err_NetworkIdMustBeString{L"Сетевой адрес должен быть строкой."};
TResourceString s_err_InvalidCommandFormat{L"Неверный формат команды. Отсутствует префикс. {%s}"};
TResourceString s_err_PortAlreadyUsed{L"Порт %s занят и не может быть использован для запуска сервера."};
TResourceString rs_err_CRCErrorNetDatagramm{L"Ошибка контрольной суммы сетевого пакета."};
TResourceString rs_err_CallGETError{L"Ошибка метода GET"};
// The argument continues the method's name: "Query" gives "GET.Query".
TResourceString rs_err_CallGETTimeout{L"Время выполнения метода GET.%s истекло."};
TResourceString rs_err_SocketReadTimeout{L"Таймаут чтения сокета"};
TResourceString rs_err_SocketGracefullyClosed{L"Подключение завершено."};

int ecCRCErrorNetDatagramm = 0;
int ecCallGETError = 0;
int ecCallGETTimeout = 0;

void uConstAndTypes_Initialization() {
  // 8-bit text (language files without a byte-order mark) is Cyrillic until
  // the program's entry chooses otherwise.
  SetDefaultSystemCodePage(1251);

  // Each message is entered under its variable's name, which a translation is looked up by, so
  // renaming a variable cuts it off from its translations. The messages of rows 9001 and 9002 are
  // entered here as well, though they are defined elsewhere.
  REGISTER_RESOURCE_STRINGS(s_err_ElementNotExist, s_err_CRC32Error, s_err_ExecutePlaceError, s_err_InvalidParams,
                            s_err_WrongParam, s_err_MethodNotFound, s_err_CannotResolveHostname,
                            s_err_ConnectionRefused, s_err_UrlIsEmpty, s_err_NetworkIdMustBeString,
                            s_err_InvalidCommandFormat, s_err_PortAlreadyUsed, rs_err_CRCErrorNetDatagramm,
                            rs_err_CallGETError, rs_err_CallGETTimeout, rs_err_ErrorDescriptionNotFound,
                            rs_err_DuplicateError, rs_err_SocketReadTimeout, rs_err_SocketGracefullyClosed);

  // The first registration creates the global catalogue with its rows 9001 and 9002.
  const EExceptionClass common = EExceptionClass::Of<ECommonError>();
  const EExceptionClass socket = EExceptionClass::Of<ESocketError>();
  const EExceptionClass rpc = EExceptionClass::Of<ERPCError>();
  // A code that already has a row is refused with error 9002, so a number may stand only once in
  // these calls. Rows keep the order of the calls: common, socket, then rpc.
  RegisterException(common, ecElementNotExist, s_err_ElementNotExist);
  RegisterException(common, ecCRC32Error, s_err_CRC32Error);
  RegisterException(common, ecExecutePlaceError, s_err_ExecutePlaceError);
  RegisterException(common, ecInvalidParams, s_err_InvalidParams);
  RegisterException(common, ecWrongParam, s_err_WrongParam);
  RegisterException(socket, ecSocketReadTimeout, rs_err_SocketReadTimeout);
  RegisterException(socket, ecSocketGracefullyClosed, rs_err_SocketGracefullyClosed);
  RegisterException(rpc, ecMethodNotFound, s_err_MethodNotFound);
  RegisterException(rpc, ecCannotResolveHostname, s_err_CannotResolveHostname);
  RegisterException(rpc, ecConnectionRefused, s_err_ConnectionRefused);
  RegisterException(rpc, ecUrlIsEmpty, s_err_UrlIsEmpty);
  RegisterException(rpc, ecNetworkIdMustBeString, s_err_NetworkIdMustBeString);
  RegisterException(rpc, ecInvalidCommandFormat, s_err_InvalidCommandFormat);
  RegisterException(rpc, ecPortAlreadyUsed, s_err_PortAlreadyUsed);

  // Codes are handed out in the order of these calls, 12000, 12001 and 12002, so moving a line or
  // putting one in front changes the numbers.
  ecCRCErrorNetDatagramm = RegisterExceptionMessage(rs_err_CRCErrorNetDatagramm);
  ecCallGETError = RegisterExceptionMessage(rs_err_CallGETError);
  ecCallGETTimeout = RegisterExceptionMessage(rs_err_CallGETTimeout);
}
