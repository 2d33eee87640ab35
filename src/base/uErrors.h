// The base library's exceptions: each carries a numeric code beside its message.
#pragma once

#include <string>
#include <utility>

#include "SysUtils.h"

class EBaseException : public Exception {
public:
  EBaseException(std::wstring aMessage, int aErrorCode = 0) : Exception(std::move(aMessage)), FErrorCode(aErrorCode) {}
  int ErrorCode() const { return FErrorCode; }

private:
  int FErrorCode;
};
