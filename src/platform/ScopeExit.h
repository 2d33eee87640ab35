// An action run when a scope ends, however it ends: for the one-off undo
// (close what was opened, release what was shown, wait for what was started)
// that has no owner type of its own in Handles.h.
#pragma once

#include <utility>

template <typename TAction>
class TScopeExit {
public:
  explicit TScopeExit(TAction aAction) : FAction(std::move(aAction)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  TAction FAction;
};
