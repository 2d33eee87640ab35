#include "DefaultLanguage.h"

#include <aclapi.h>
#include <shlobj.h>

#include "Handles.h"
#include "IniFiles.h"
#include "LangTranslator.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

namespace {

constexpr wchar_t kSection[] = L"ML";
constexpr wchar_t kKey[] = L"!DefaultLanguage";
constexpr int kMaxKeyboardLayouts = 40;

std::vector<HKL> LoadedKeyboardLayouts() {
  HKL layouts[kMaxKeyboardLayouts];
  int count = GetKeyboardLayoutList(kMaxKeyboardLayouts, layouts);
  return std::vector<HKL>(layouts, layouts + (count > 0 ? count : 0));
}

TKeyboardLayoutsSource GKeyboardLayouts = LoadedKeyboardLayouts;

bool IsLink(DWORD aAttributes) {
  return aAttributes != INVALID_FILE_ATTRIBUTES && (aAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The settings folder is open to every user, and administrators' runs write
// the settings file. A user could put a link there in place of the file (or
// of the folder), or a second name of a file the user cannot write, and have
// an administrator's run write into that file. So the file is used only when
// it is a plain file with a single name, or missing (the write then makes
// one), in a folder that is not a link itself.
bool SettingsFileIsPlain(const std::wstring& aFileName) {
  if (IsLink(GetFileAttributesW(ExcludeTrailingPathDelimiter(ExtractFilePath(aFileName)).c_str()))) return false;
  DWORD attributes = GetFileAttributesW(aFileName.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return false;
  TOwnedKernelHandle file(CreateFileW(aFileName.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.Get(), &information)) return false;
  return !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && information.nNumberOfLinks == 1;
}

bool GrantsEveryoneModifyAccess(const ACCESS_ALLOWED_ACE& aEntry, PSID aEveryone) {
  if (aEntry.Header.AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
  const BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  if ((aEntry.Header.AceFlags & inherited) != inherited || (aEntry.Header.AceFlags & INHERIT_ONLY_ACE)) return false;
  if (!EqualSid(const_cast<DWORD*>(&aEntry.SidStart), aEveryone)) return false;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  DWORD mask = aEntry.Mask;
  MapGenericMask(&mask, &mapping);
  return (mask & kEveryoneSettingsAccess) == kEveryoneSettingsAccess;
}

}  // namespace

TKeyboardLayoutsSource SetKeyboardLayoutsSource(TKeyboardLayoutsSource aSource) {
  TKeyboardLayoutsSource previous = GKeyboardLayouts;
  GKeyboardLayouts = aSource ? aSource : LoadedKeyboardLayouts;
  return previous;
}

bool HasRussianKeyboard(std::span<const HKL> aLayouts) {
  for (HKL layout : aLayouts) {
    const auto language = static_cast<LANGID>(reinterpret_cast<UINT_PTR>(layout) & 0xFFFF);
    wchar_t text[16] = {};
    if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_ILANGUAGE, text, 16) &&
        CompareStringOrdinal(text, -1, L"0419", -1, TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}

bool HasRussianKeyboard() {
  const std::vector<HKL> layouts = GKeyboardLayouts();
  return HasRussianKeyboard(layouts);
}

LANGID NormalizeLanguage(LANGID aLanguageID) {
  const LANGID fallback = HasRussianKeyboard() ? LangRu.ID : LangEn.ID;
  return aLanguageID == LangRu.ID || aLanguageID == LangEn.ID ? aLanguageID : fallback;
}

void GrantEveryoneModifyAccess(const std::wstring& aPath) {
  std::wstring path = ExcludeTrailingPathDelimiter(aPath);
  if (IsLink(GetFileAttributesW(path.c_str()))) return;

  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  TOwnedSid everyone;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, everyone.Put()))
    RaiseLastOSError(GetLastError());

  PACL list = nullptr;
  TOwnedLocalMemory descriptor;
  DWORD error = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                      nullptr, descriptor.Put());
  if (error != ERROR_SUCCESS) RaiseLastOSError(error);
  if (!list) return;
  for (WORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (GetAce(list, i, &entry) && GrantsEveryoneModifyAccess(*static_cast<ACCESS_ALLOWED_ACE*>(entry), everyone.Get()))
      return;
  }

  // Not full control: that would let anyone change the folder's permissions
  // or take it over, and with it every administrator's run that writes here.
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = kEveryoneSettingsAccess;
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = static_cast<LPWSTR>(everyone.Get());
  PACL merged = nullptr;
  error = SetEntriesInAclW(1, &access, list, &merged);
  TOwnedLocalMemory mergedOwner(merged);
  if (error != ERROR_SUCCESS) RaiseLastOSError(error);
  error = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, merged, nullptr);
  if (error != ERROR_SUCCESS) RaiseLastOSError(error);
}

std::wstring GetSettingsFileName() {
  const std::wstring folder = GetSpecialFolder(CSIDL_COMMON_APPDATA) + L"HelmEquipment\\";
  ForceDirectories(folder);
  try {
    GrantEveryoneModifyAccess(folder);
  } catch (const Exception&) {
    // A user who may not change the folder's permissions still gets the path.
  }
  return folder + L"Settings.ini";
}

LANGID GetDefaultLanguage() {
  const std::wstring fileName = GetSettingsFileName();
  const bool plain = SettingsFileIsPlain(fileName);
  TIniFile settings(fileName);
  const int stored = plain ? settings.ReadInteger(kSection, kKey, 0) : 0;
  // A value that is no 16-bit identifier at all is as foreign as any other.
  const LANGID language = NormalizeLanguage(stored >= 0 && stored <= 0xFFFF ? static_cast<LANGID>(stored) : 0);
  if (plain && language != stored) settings.WriteInteger(kSection, kKey, language);
  return GenAllMode ? LangRu.ID : language;
}

void StoreDefaultLanguage(LANGID aLanguageID) {
  if (GenAllMode) return;
  const LANGID language = NormalizeLanguage(aLanguageID);
  const std::wstring fileName = GetSettingsFileName();
  if (!SettingsFileIsPlain(fileName)) return;
  TIniFile(fileName).WriteInteger(kSection, kKey, language);
}
