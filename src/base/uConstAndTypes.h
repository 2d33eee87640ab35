// The base library's error categories and messages, and the start-up that
// fills the error catalogue with them.
#pragma once

#include "ResourceStrings.h"
#include "uErrors.h"

class EStorageError : public EBaseException {
public:
  using EBaseException::EBaseException;
};

// General errors: a missing element, a checksum, parameters.
class ECommonError : public EBaseException {
public:
  using EBaseException::EBaseException;
};

// Remote calls and network addresses.
class ERPCError : public EBaseException {
public:
  using EBaseException::EBaseException;
};

class ESocketError : public EBaseException {
public:
  using EBaseException::EBaseException;
};

// The fixed rows of the catalogue.
inline constexpr int ecElementNotExist = 10012;
inline constexpr int ecCRC32Error = 10014;
inline constexpr int ecMethodNotFound = 10015;
inline constexpr int ecExecutePlaceError = 10018;
inline constexpr int ecInvalidParams = 10019;
inline constexpr int ecWrongParam = 10026;
inline constexpr int ecCannotResolveHostname = 10028;
inline constexpr int ecConnectionRefused = 10029;
inline constexpr int ecUrlIsEmpty = 10030;
inline constexpr int ecNetworkIdMustBeString = 10031;
inline constexpr int ecInvalidCommandFormat = 10032;
inline constexpr int ecPortAlreadyUsed = 10037;
inline constexpr int ecSocketReadTimeout = 10048;
inline constexpr int ecSocketGracefullyClosed = 10049;

// Codes handed out at start-up for the messages registered without a fixed
// code; 0 until then.
extern int ecCRCErrorNetDatagramm;
extern int ecCallGETError;
extern int ecCallGETTimeout;

extern TResourceString s_err_ElementNotExist, s_err_CRC32Error, s_err_ExecutePlaceError, s_err_InvalidParams,
    s_err_WrongParam, s_err_MethodNotFound, s_err_CannotResolveHostname, s_err_ConnectionRefused, s_err_UrlIsEmpty,
    s_err_NetworkIdMustBeString, s_err_InvalidCommandFormat, s_err_PortAlreadyUsed;
extern TResourceString rs_err_CRCErrorNetDatagramm, rs_err_CallGETError, rs_err_CallGETTimeout,
    rs_err_SocketReadTimeout, rs_err_SocketGracefullyClosed;

void uConstAndTypes_Initialization();
