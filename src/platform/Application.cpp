#include "Application.h"

#include <windows.h>

#include <algorithm>

TProcedure InitProc = nullptr;

namespace {
// Messages arrive while they are handled (painting causes more); one pass
// handles no more than this many, so it always ends.
constexpr int kMaxMessagesPerPass = 10000;
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {}

void TApplication::ProcessMessages() {
  MSG message;
  for (int handled = 0; handled < kMaxMessagesPerPass && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++handled) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::Initialize() {
  if (InitProc) InitProc();
}

void TApplication::AddForm(TCustomForm* aForm) { FForms.push_back(aForm); }

void TApplication::RemoveForm(TCustomForm* aForm) {
  auto it = std::find(FForms.begin(), FForms.end(), aForm);
  if (it != FForms.end()) FForms.erase(it);
}

TApplication& Application() {
  static TApplication application;
  return application;
}
