#include "Application.h"

#include <windows.h>

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

TApplication& Application() {
  static TApplication application;
  return application;
}
