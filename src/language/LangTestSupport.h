// Fixtures of the language tests (included only by the *_test.cpp files
// beside it): the settings file and the language folders of the test
// program, put back as they were, and Linux links planted under Wine.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "DefaultLanguage.h"
#include "Handles.h"
#include "LangTranslator.h"
#include "ProgramPaths.h"
#include "SysUtils.h"
#include "TestSupport.h"

inline std::wstring SettingsFolder() { return GetSpecialFolder(CSIDL_COMMON_APPDATA) + L"HelmEquipment\\"; }
inline std::wstring SettingsFile() { return SettingsFolder() + L"Settings.ini"; }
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

// The Linux path Wine maps a Windows path to.
inline std::string UnixPath(const std::wstring& aPath) {
  using TGetUnixFileName = char*(CDECL*)(LPCWSTR);
  auto getUnixFileName = reinterpret_cast<TGetUnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!getUnixFileName) return {};
  char* path = getUnixFileName(aPath.c_str());
  std::string result = path ? path : "";
  if (path) HeapFree(GetProcessHeap(), 0, path);
  return result;
}

// Starts a Linux program: Wine starts Linux binaries too, but hands back no
// process to wait for, so callers watch for what the program does.
inline bool StartLinux(const std::string& aCommandLine) {
  std::wstring line = ToWide(aCommandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return false;
  TOwnedKernelHandle process(info.hProcess), thread(info.hThread);
  return true;
}

// Whether the folder lists an entry aPath, a link whose target is gone too.
inline bool EntryExists(const std::wstring& aPath) {
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW(aPath.c_str(), &data));
  return static_cast<bool>(find);
}

// Whether the entry aPath exists (aExists) or is gone (!aExists) within five seconds.
inline bool WaitForPath(const std::wstring& aPath, bool aExists) {
  for (int i = 0; i < 250; ++i) {
    if (EntryExists(aPath) == aExists) return true;
    Sleep(20);
  }
  return false;
}

// A Linux symbolic link at aLink to aTarget: Windows programs under Wine see
// a link to a folder as a folder with FILE_ATTRIBUTE_REPARSE_POINT.
inline bool PlantLink(const std::wstring& aTarget, const std::wstring& aLink) {
  const std::wstring link = ExcludeTrailingPathDelimiter(aLink);
  return StartLinux("/bin/ln -s \"" + UnixPath(ExcludeTrailingPathDelimiter(aTarget)) + "\" \"" + UnixPath(link) + "\"") &&
         WaitForPath(link, true);
}
// Removes a planted link itself; Wine's own delete calls act on the target.
// Wine shows no trace of a link whose target is gone, so links are removed
// while their targets exist (TPlantedLink).
inline bool RemoveLink(const std::wstring& aLink) {
  const std::wstring link = ExcludeTrailingPathDelimiter(aLink);
  return StartLinux("/bin/rm -f \"" + UnixPath(link) + "\"") && WaitForPath(link, false);
}

// A planted link removed when the object goes; declare it after the owner
// of its target, so the link goes first.
class TPlantedLink {
public:
  TPlantedLink(const std::wstring& aTarget, const std::wstring& aLink) : FLink(aLink), FPlanted(PlantLink(aTarget, aLink)) {}
  ~TPlantedLink() {
    if (FPlanted) RemoveLink(FLink);
  }
  TPlantedLink(const TPlantedLink&) = delete;
  TPlantedLink& operator=(const TPlantedLink&) = delete;
  bool Planted() const { return FPlanted; }
  bool Remove() {
    FPlanted = FPlanted && !RemoveLink(FLink);
    return !FPlanted;
  }

private:
  std::wstring FLink;
  bool FPlanted;
};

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
    if (IsLink(SettingsFile())) RemoveLink(SettingsFile());
    RemoveDirectoryW(SettingsFile().c_str());
    DeleteFileW(SettingsFile().c_str());
  }

  std::optional<std::string> FSaved;
};
