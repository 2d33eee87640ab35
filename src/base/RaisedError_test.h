// What a catalogued raise produced: its dynamic class, its code and its text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

#include "uErrors.h"

struct TRaised {
  std::type_index Type = typeid(void);
  int Code = 0;
  std::wstring Message;
};

template <typename TAction>
TRaised RaisedBy(TAction&& aAction) {
  try {
    aAction();
  } catch (const EBaseException& e) {
    return {typeid(e), e.ErrorCode(), e.Message()};
  }
  ADD_FAILURE() << "nothing was raised";
  return {};
}
