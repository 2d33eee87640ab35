// Drives a program of the build from a test: starts it, finds its top-level
// window, reads the texts of the window and its controls, presses a button
// and reads the exit code on the Windows side.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Processes.h"

class TProgramRun {
public:
  // Starts aCommandLine (the program's path first, quoted where needed).
  explicit TProgramRun(const std::wstring& aCommandLine);
  // Ends the program if it still runs, so no test leaves one behind.
  ~TProgramRun();
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  DWORD ProcessId() const { return FStarted.ProcessId; }
  // A visible top-level window of the program whose class is aClass (any class
  // when empty); null when none appears within aTimeoutMs.
  HWND WaitForWindow(const std::wstring& aClass = L"", DWORD aTimeoutMs = 60000) const;
  // Whether the program shows a visible top-level window right now.
  HWND FindWindowNow(const std::wstring& aClass = L"") const;
  // A top-level window of the program whose class is aClass, shown or hidden.
  HWND FindAnyWindowNow(const std::wstring& aClass) const;
  // The exit code once the program ends; STILL_ACTIVE if it runs past aTimeoutMs.
  DWORD WaitForExit(DWORD aTimeoutMs = 120000);
  // Watches the program until it ends, for up to aTimeoutMs: whether a
  // top-level window of class aClass (any class when empty; hidden ones too
  // with aHiddenToo) showed before. Stops looking at the first one seen.
  bool ShowsWindowBeforeExit(const std::wstring& aClass = L"", bool aHiddenToo = false, DWORD aTimeoutMs = 120000);

private:
  TStartedProcess FStarted;
};

std::wstring WindowText(HWND aWindow);
std::wstring WindowClass(HWND aWindow);
// The text the system keeps for a window, read without sending it a message,
// so that it can be read while the window's program is busy.
std::wstring StoredWindowText(HWND aWindow);
// The child window whose top left corner lies at aLeft, aTop of aWindow's
// client area; null when there is none.
HWND ChildAt(HWND aWindow, int aLeft, int aTop);
// The texts of a window's child controls, in creation order.
std::vector<std::wstring> ChildTexts(HWND aWindow);
// Presses the child button whose text is aText; false when there is none.
bool PressButton(HWND aWindow, const std::wstring& aText);
