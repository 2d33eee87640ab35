/*
 * Finds a started program's windows by enumerating the desktop's top-level windows and keeping
 * those of its process id, then reads and presses their controls through window messages. The
 * searches look once; the waiting methods repeat them through WaitUntil and also stop when the
 * process ends. The free functions take plain window handles and hold no state.
 */
#include "WindowProbe.h"

#include <gtest/gtest.h>

#include "SysUtils.h"
#include "TestSupport.h"

TProgramRun::TProgramRun(const std::wstring& aCommandLine) : FStarted(StartProgram(aCommandLine)) {}

TProgramRun::~TProgramRun() {
  const HANDLE process = FStarted.Process.Get();
  // A wait of zero only asks whether the process still runs.
  if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process, 1);
    // TerminateProcess returns before the process is gone, so its end is awaited, for 5 s at most.
    WaitForSingleObject(process, 5000);
  }
}

namespace {
struct TSearch {
  DWORD ProcessId;
  const std::wstring* Class;
  HWND Found;
  bool HiddenToo = false;
};

BOOL CALLBACK MatchWindow(HWND aWindow, LPARAM aParam) {
  auto* search = reinterpret_cast<TSearch*>(aParam);
  DWORD processId = 0;
  GetWindowThreadProcessId(aWindow, &processId);
  // TRUE goes on to the next window; FALSE below ends the enumeration at the first match.
  if (processId != search->ProcessId || (!search->HiddenToo && !IsWindowVisible(aWindow))) return TRUE;
  if (!search->Class->empty() && WindowClass(aWindow) != *search->Class) return TRUE;
  search->Found = aWindow;
  return FALSE;
}

BOOL CALLBACK CollectChild(HWND aWindow, LPARAM aParam) {
  reinterpret_cast<std::vector<HWND>*>(aParam)->push_back(aWindow);
  return TRUE;
}

std::vector<HWND> Children(HWND aWindow) {
  std::vector<HWND> children;
  EnumChildWindows(aWindow, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}
}  // namespace

HWND TProgramRun::FindWindowNow(const std::wstring& aClass) const {
  TSearch search{FStarted.ProcessId, &aClass, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

HWND TProgramRun::FindAnyWindowNow(const std::wstring& aClass) const {
  TSearch search{FStarted.ProcessId, &aClass, nullptr, true};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

HWND TProgramRun::WaitForWindow(const std::wstring& aClass, DWORD aTimeoutMs) const {
  HWND window = nullptr;
  WaitUntil(
      [&] {
        window = FindWindowNow(aClass);
        // The program's end also ends the wait, so one that quits early does not use up the whole
        // timeout.
        return window || WaitForSingleObject(FStarted.Process.Get(), 0) == WAIT_OBJECT_0;
      },
      aTimeoutMs);
  return window;
}

DWORD TProgramRun::WaitForExit(DWORD aTimeoutMs) { return WaitForExitCode(FStarted.Process.Get(), aTimeoutMs); }

bool TProgramRun::ShowsWindowBeforeExit(const std::wstring& aClass, bool aHiddenToo, DWORD aTimeoutMs) {
  bool seen = false;
  WaitUntil(
      [&] {
        seen = (aHiddenToo ? FindAnyWindowNow(aClass) : FindWindowNow(aClass)) != nullptr;
        return seen || WaitForExit(0) != STILL_ACTIVE;
      },
      aTimeoutMs);
  return seen;
}

std::wstring WindowText(HWND aWindow) {
  // WM_GETTEXT reaches controls of another process, unlike GetWindowText.
  LRESULT length = SendMessageW(aWindow, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXT counts the closing null in the size it is given: for "Exit" the length is 4, the
  // buffer 5 and the copied count 4, to which the text is cut.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  LRESULT copied = SendMessageW(aWindow, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  return text;
}

std::wstring WindowClass(HWND aWindow) {
  wchar_t name[256];
  int length = GetClassNameW(aWindow, name, 256);
  return std::wstring(name, length > 0 ? length : 0);
}

std::wstring StoredWindowText(HWND aWindow) {
  wchar_t text[512];
  int length = InternalGetWindowText(aWindow, text, 512);
  return std::wstring(text, length > 0 ? length : 0);
}

HWND ChildAt(HWND aWindow, int aLeft, int aTop) {
  for (HWND child : Children(aWindow)) {
    // EnumChildWindows also lists the children of children; only direct ones count here.
    if (GetParent(child) != aWindow) continue;
    RECT bounds;
    GetWindowRect(child, &bounds);
    POINT corner{bounds.left, bounds.top};
    // Window bounds are in screen coordinates: with the client area's origin at 100,200, a corner
    // at 110,220 becomes 10,20.
    ScreenToClient(aWindow, &corner);
    if (corner.x == aLeft && corner.y == aTop) return child;
  }
  return nullptr;
}

std::vector<std::wstring> ChildTexts(HWND aWindow) {
  std::vector<std::wstring> texts;
  for (HWND child : Children(aWindow)) texts.push_back(WindowText(child));
  return texts;
}

bool PressButton(HWND aWindow, const std::wstring& aText) {
  for (HWND child : Children(aWindow)) {
    if (WindowClass(child) == L"Button" && WindowText(child) == aText) {
      // Posted rather than sent, so a handler that opens a modal dialog does not block the test;
      // true means the press was queued, not yet handled.
      PostMessageW(aWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED), reinterpret_cast<LPARAM>(child));
      return true;
    }
  }
  return false;
}
