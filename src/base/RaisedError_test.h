// What an operation raised, for the tests of every layer from the base up: the
// kind, the dynamic class, the code and the message, so that a test can assert
// them exactly. It lives here, not in tests/support, because the catalogued
// errors' code (EBaseException) belongs to the base library.
#pragma once

#include <windows.h>

#include <string>
#include <typeindex>

#include "ComObj.h"
#include "SysUtils.h"
#include "uErrors.h"

struct TRaisedError {
  // rkNone when nothing was raised; rkPlain for every exception of the
  // library that is neither an OS error nor a COM error.
  enum TKind { rkNone, rkPlain, rkOSError, rkOleError } Kind = rkNone;
  std::type_index Type = typeid(void);
  // The OS error's code, the COM error's HRESULT or the catalogued error's code.
  long long Code = 0;
  std::wstring Message;
};

template <typename F>
TRaisedError RaisedError(F&& aOperation) {
  try {
    aOperation();
  } catch (const EOSError& e) {
    return {TRaisedError::rkOSError, typeid(e), e.ErrorCode(), e.Message()};
  } catch (const EOleSysError& e) {
    return {TRaisedError::rkOleError, typeid(e), e.ErrorCode(), e.Message()};
  } catch (const EBaseException& e) {
    return {TRaisedError::rkPlain, typeid(e), e.ErrorCode(), e.Message()};
  } catch (const Exception& e) {
    return {TRaisedError::rkPlain, typeid(e), 0, e.Message()};
  }
  return {};
}

// The message of the OS error aCode as EOSError words it.
inline std::wstring OSErrorMessage(DWORD aCode) {
  return L"System Error.  Code: " + std::to_wstring(aCode) + L".\r\n" + SysErrorMessage(aCode);
}
