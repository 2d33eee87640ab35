// What an operation raised, for the toolkit's tests: the kind, the code and the
// message, so that a test can assert all three exactly.
#pragma once

#include <string>

#include "ComObj.h"
#include "SysUtils.h"

struct TRaisedError {
  enum TKind { rkNone, rkPlain, rkOSError, rkOleError } Kind = rkNone;
  long long Code = 0;
  std::wstring Message;
};

template <typename F>
TRaisedError RaisedError(F aOperation) {
  try {
    aOperation();
  } catch (const EOSError& e) {
    return {TRaisedError::rkOSError, e.ErrorCode(), e.Message()};
  } catch (const EOleSysError& e) {
    return {TRaisedError::rkOleError, e.ErrorCode(), e.Message()};
  } catch (const Exception& e) {
    return {TRaisedError::rkPlain, 0, e.Message()};
  }
  return {};
}

inline std::wstring OSErrorMessage(DWORD aCode) {
  return L"System Error.  Code: " + std::to_wstring(aCode) + L".\r\n" + SysErrorMessage(aCode);
}
