/*
 * Builds a dialog template in memory, runs it modally and sizes it to its text. ShowMessageDialog
 * hands the system the template and a pointer to the text; WM_INITDIALOG then brings that text to
 * LayOut, which measures it in the dialog's own font and places label, button and window in
 * pixels. The sizes in the template are therefore placeholders, replaced before the dialog is
 * first shown.
 */
#include "Dialogs.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "Consts.h"
#include "Handles.h"

namespace {

constexpr int kTextId = 100;

struct TDialogData {
  const std::wstring* Text;
};

// An in-memory dialog template: the caption, the font, a static text and the
// OK button. Positions are set in pixels once the font is known.
std::vector<WORD> BuildTemplate(const std::wstring& aCaption) {
  std::vector<WORD> t;
  t.reserve(64 + aCaption.size() + wcslen(SMsgDlgOK.c_str()));
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto text = [&](const wchar_t* s) {
    for (; *s; ++s) t.push_back(static_cast<WORD>(*s));
    t.push_back(0);
  };
  auto words = [&](std::initializer_list<WORD> v) {
    for (WORD w : v) t.push_back(w);
  };
  auto align = [&] {
    // Each control's entry must start on a DWORD boundary, and t counts 16-bit words, so an odd
    // count gets one word of padding. A two-letter caption ends the header at 22 words and needs
    // none; a three-letter one ends it at 23 and is padded to 24.
    if (t.size() % 2) t.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
  dword(WS_EX_DLGMODALFRAME);
  t.push_back(2);  // controls
  words({0, 0, 200, 60});
  t.push_back(0);  // no menu
  t.push_back(0);  // default class
  text(aCaption.c_str());
  // The point size and typeface are read only because DS_SETFONT is set; the flag and these two
  // fields must stay together.
  t.push_back(8);
  text(L"Tahoma");

  align();
  dword(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX);
  dword(0);
  words({0, 0, 10, 10, kTextId});
  words({0xFFFF, 0x0082});  // static
  t.push_back(0);                       // text set later
  t.push_back(0);

  align();
  dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
  dword(0);
  words({0, 0, 10, 10, IDOK});
  words({0xFFFF, 0x0080});  // button
  text(SMsgDlgOK.c_str());
  t.push_back(0);
  return t;
}

// The label's text as the dialog's font wraps it within half the screen's
// width, and the screen's pixels per inch.
RECT MeasureText(HWND aDialog, const std::wstring& aText, int& aDpi) {
  TWindowDC dc(aDialog);
  HGDIOBJ oldFont = SelectObject(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(aDialog, WM_GETFONT, 0, 0)));
  aDpi = GetDeviceCaps(dc.Get(), LOGPIXELSX);
  RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  // DT_CALCRECT draws nothing and sets the rectangle to the wrapped text's size. An empty text is
  // measured as a space so that the label keeps one line's height. DT_NOPREFIX matches the label's
  // SS_NOPREFIX: an ampersand counts as a plain character in both.
  DrawTextW(dc.Get(), aText.empty() ? L" " : aText.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc.Get(), oldFont);
  return textRect;
}

void LayOut(HWND aDialog, const std::wstring& aText) {
  HWND label = GetDlgItem(aDialog, kTextId);
  HWND button = GetDlgItem(aDialog, IDOK);
  SetWindowTextW(label, aText.c_str());

  int dpi = 96;
  RECT textRect = MeasureText(aDialog, aText, dpi);
  auto scale = [dpi](int v) { return MulDiv(v, dpi, 96); };
  textRect.right += scale(4);  // the static control wraps a little earlier than DrawText measures

  const int margin = scale(12), buttonWidth = scale(75), buttonHeight = scale(25);
  // The button sets the least width: at 96 dpi, a label 44 wide would need 68, so the client area
  // becomes 75 + 24 = 99.
  const int clientWidth = std::max<int>(textRect.right + 2 * margin, buttonWidth + 2 * margin);
  const int clientHeight = margin + textRect.bottom + margin + buttonHeight + margin;
  MoveWindow(label, margin, margin, textRect.right, textRect.bottom, FALSE);
  MoveWindow(button, (clientWidth - buttonWidth) / 2, 2 * margin + textRect.bottom, buttonWidth, buttonHeight, FALSE);

  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(aDialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(aDialog, GWL_EXSTYLE)));
  // The adjusted frame starts at negative coordinates, so its size is the difference of its edges,
  // not right and bottom.
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  SetWindowPos(aDialog, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, 0);
}

INT_PTR CALLBACK DialogProc(HWND aDialog, UINT aMessage, WPARAM aWParam, LPARAM aLParam) {
  switch (aMessage) {
    case WM_INITDIALOG:
      LayOut(aDialog, *reinterpret_cast<TDialogData*>(aLParam)->Text);
      SetForegroundWindow(aDialog);
      // TRUE lets the system give the focus to the first tab stop, the OK button.
      return TRUE;
    case WM_COMMAND:
      // Esc and the caption's close button arrive as IDCANCEL; both end the dialog just as OK
      // does.
      if (LOWORD(aWParam) == IDOK || LOWORD(aWParam) == IDCANCEL) {
        EndDialog(aDialog, IDOK);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int ShowMessageDialog(const std::wstring& aText, const std::wstring& aCaption) {
  std::vector<WORD> dialogTemplate = BuildTemplate(aCaption);
  TDialogData data{&aText};
  // The call blocks until EndDialog, so the template and data on this stack frame outlive their
  // use by DialogProc.
  return static_cast<int>(DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                                  reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), nullptr,
                                                  DialogProc, reinterpret_cast<LPARAM>(&data)));
}
