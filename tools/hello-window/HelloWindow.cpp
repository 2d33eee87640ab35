// The least a program with a window does: creates a window of the splash
// window's size, shows it, lets it paint once (white, a grey frame, one line
// of text) and destroys it. Its run time is the floor the program's start-up
// is measured against.
//
// With "/hold" it keeps its window, hidden, until it is ended: the desktop
// then stays up between the measured runs, as it does on a running system.
// Without a program that holds it, Wine starts the desktop for every program
// that makes a window and ends it after.
//
// With "/stay" it keeps its window on the screen for 300 ms after the first
// paint, so that a program looking for it from outside surely sees it.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND aWindow, UINT aMessage, WPARAM aWParam, LPARAM aLParam) {
  if (aMessage != WM_PAINT) return DefWindowProcW(aWindow, aMessage, aWParam, aLParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(aWindow, &paint);
  RECT client;
  GetClientRect(aWindow, &client);
  HGDIOBJ pen = SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(181, 181, 181)));
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  DeleteObject(SelectObject(dc, pen));
  TextOutW(dc, 105, 15, L"Hello", 5);
  EndPaint(aWindow, &paint);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE aInstance, HINSTANCE, PWSTR aCommandLine, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = aInstance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = L"HelloWindow";
  if (!RegisterClassW(&windowClass)) return 1;
  const int width = 381, height = 124;
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"HelloWindow", L"Hello", WS_POPUP,
                                (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                                aInstance, nullptr);
  if (!window) return 1;
  MSG message;
  if (wcsstr(aCommandLine, L"/hold")) {
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  if (wcsstr(aCommandLine, L"/stay")) Sleep(300);
  DestroyWindow(window);
  return 0;
}
