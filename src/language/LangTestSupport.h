// Fixtures of the language tests (included only by the *_test.cpp files
// beside it): the settings file and the language folders of the test
// program, put back as they were.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <string_view>

#include "DefaultLanguage.h"
#include "Handles.h"
#include "LangTranslator.h"
#include "OplockWait.h"
#include "ProgramPaths.h"
#include "SettingsFolder.h"
#include "SysUtils.h"
#include "TestSupport.h"

// The folder beside the test program that serves it as language folder.
inline std::wstring LocalLangFolder() { return TestBinFolder() + GetProgramName(true) + L"\\"; }
inline std::wstring UserLangFolder() {
  return GetSpecialFolder(CSIDL_APPDATA) + L"Orvantis\\Langs\\" + GetProgramName(true) + L"\\";
}

// Text as UTF-8 with its byte-order mark, UTF-16 with its mark, or as it stands.
inline std::string Utf8File(const std::wstring& aText) { return "\xEF\xBB\xBF" + ToNarrow(aText, CP_UTF8); }
inline std::string Utf16File(const std::wstring& aText) {
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(aText.data()), aText.size() * sizeof(wchar_t));
}

// Starts each test without a settings file and in the ordinary mode, and puts
// the machine's settings file, the mode and the keyboard source back after it.
class TSettingsGuard {
public:
  TSettingsGuard() {
    ForceDirectories(SettingsFolder());
    if (FileExists(SettingsFile()) && !IsLink(SettingsFile())) FSaved = ReadTextFile(SettingsFile());
    Clear();
  }
  ~TSettingsGuard() {
    Clear();
    if (FSaved) WriteTextFile(SettingsFile(), *FSaved);
    GenAllMode = false;
    SetKeyboardLayoutsSource(nullptr);
  }
  TSettingsGuard(const TSettingsGuard&) = delete;
  TSettingsGuard& operator=(const TSettingsGuard&) = delete;

private:
  static bool IsLink(const std::wstring& aPath) {
    DWORD attributes = GetFileAttributesW(aPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  // Whatever a test left in the file's place: a file, a folder or a link.
  static void Clear() {
    if (IsLink(SettingsFile())) RemoveFolderLink(SettingsFile());
    RemoveDirectoryW(SettingsFile().c_str());
    DeleteFileW(SettingsFile().c_str());
  }

  std::optional<std::string> FSaved;
};

// Test double: Wine has no opportunistic locks. Another program's brief lock
// on one file (the settings file unless named), for the life of the object:
// the open that every open of the language layer goes through
// (OplockWait.h) fails with kErrorOplockBreakInProgress (the system has asked
// the holder to let go) for the next Hold(n) opens of that name that read or
// write the file's data, as the system's no-wait open does until the holder
// has let go; the opens after those are the real ones.
class TOplockHolderDouble {
public:
  TOplockHolderDouble() { SetOplockOpener(Open); }
  ~TOplockHolderDouble() {
    SetOplockOpener(nullptr);
    Hold(0);
  }
  TOplockHolderDouble(const TOplockHolderDouble&) = delete;
  TOplockHolderDouble& operator=(const TOplockHolderDouble&) = delete;
  void Hold(int aOpens, const std::wstring& aName = L"Settings.ini") { State() = {aOpens, 0, aName}; }
  // The opens the lock turned away since the last Hold.
  int Refused() const { return State().Refused; }

private:
  struct TState {
    int HeldFor = 0;
    int Refused = 0;
    std::wstring Name;
  };
  static TState& State() {
    static TState state;
    return state;
  }
  static TOwnedKernelHandle Open(HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess, DWORD aShare,
                                 TOpenDisposition aDisposition, bool aDirectory, DWORD& aError,
                                 PSECURITY_DESCRIPTOR aSecurity) {
    TState& state = State();
    if (aName == state.Name && (aAccess & (GENERIC_READ | GENERIC_WRITE)) && state.Refused < state.HeldFor) {
      ++state.Refused;
      aError = kErrorOplockBreakInProgress;
      return {};
    }
    return OpenInFolderWithoutWaiting(aFolder, aName, aAccess, aShare, aDisposition, aDirectory, aError, aSecurity);
  }
};
