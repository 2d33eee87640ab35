#include "LangGeneration.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "Handles.h"
#include "IniFiles.h"
#include "LangTranslator.h"
#include "ResourceStrings.h"
#include "ScopeExit.h"
#include "SysUtils.h"

namespace {

constexpr wchar_t kStringsSection[] = L"!Strings";

// Whether the generated file is still to be begun: missing, or empty (left
// so by a run that could not write its first bytes).
bool LangFileIsNew() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LangFileName.c_str(), GetFileExInfoStandard, &data)) return true;
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

// The private-profile functions create an 8-bit file in the ANSI code page,
// which loses every Cyrillic text on a machine whose code page has none. A
// new file therefore starts with a UTF-16LE byte-order mark, and every key is
// then written in UTF-16. An existing file keeps its encoding.
TIniFile OpenLangFile() {
  if (!LangFileIsNew()) return TIniFile(LangFileName);
  TOwnedKernelHandle file(
      CreateFileW(LangFileName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw Exception(Format(SIniFileWriteError.c_str(), {LangFileName}));
  static const BYTE kByteOrderMark[] = {0xFF, 0xFE};
  LARGE_INTEGER size{};
  DWORD written = 0;
  if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) return TIniFile(LangFileName);  // begun meanwhile
  if (!WriteFile(file.Get(), kByteOrderMark, sizeof(kByteOrderMark), &written, nullptr) ||
      written != sizeof(kByteOrderMark)) {
    // Empty, the file would pass for one begun, and the next run would add
    // 8-bit lines to it; it holds nothing, so it goes.
    file.Reset();
    DeleteFileW(LangFileName.c_str());
    throw Exception(Format(SIniFileWriteError.c_str(), {LangFileName}));
  }
  return TIniFile(LangFileName);
}

// The messages registered before generation started, with the texts they
// had then: the platform's own, which it registers before the language unit
// starts. They are written last, when generation stops, so that the
// messages of the program's units keep the order of their start-up.
std::vector<std::pair<std::wstring, std::wstring>> GEarlyStrings;

void WriteString(TIniFile& aFile, const std::wstring& aIdent, const std::wstring& aText) {
  aFile.WriteString(kStringsSection, aIdent, LineBreaksToBr(aText));
}

bool LessIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                        static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

}  // namespace

void RegisterFormClass(const TFormClass& aFormClass) { WriteFormStrings(aFormClass, {}); }

void WriteLangFileHeader() {
  if (!LangFileIsNew()) return;
  TIniFile file = OpenLangFile();
  file.WriteString(L"!", L"!LanguageID", L"1049");
  file.WriteString(L"!", L"!LanguageName", L"Русский (Россия)");
  file.WriteString(L"!", L"!TranslationAuthor", L"");
  file.WriteString(L"!", L"!TranslationAuthorEmail", L"");
}

void CollectFormStrings(const TFormClass& aFormClass, std::vector<std::wstring>& aList, TCustomForm*& aForm) {
  aList.clear();
  aForm = nullptr;
  if (!GetLangManager()) return;
  aForm = aFormClass.Create();
  aForm->Hide();
  for (const TFormTextProperty& property : FormTextProperties(*aForm)) {
    std::wstring value = property.Property.Get();
    if (!value.empty()) aList.push_back(property.Key + L"=" + value);
  }
  std::stable_sort(aList.begin(), aList.end(), LessIgnoringCase);
}

void WriteFormStrings(const TFormClass& aFormClass, const std::vector<std::wstring>& aExclude) {
  if (!GenAllMode) return;
  std::vector<std::wstring> lines;
  TCustomForm* created = nullptr;
  TScopeExit release([&created] { delete created; });
  CollectFormStrings(aFormClass, lines, created);
  TIniFile file = OpenLangFile();
  for (const std::wstring& line : lines) {
    size_t equals = line.find(L'=');
    file.WriteString(aFormClass.Name, line.substr(0, equals), LineBreaksToBr(line.substr(equals + 1)));
  }
  for (const std::wstring& name : aExclude) file.DeleteKey(aFormClass.Name, aFormClass.Name + L"." + name);
}

void StartStringsGeneration() {
  GEarlyStrings.clear();
  for (const TRegisteredString& registered : RegisteredStrings())
    GEarlyStrings.emplace_back(registered.Ident, registered.ResString->str());
  SetRegistrationObserver([](const TResourceString& aResString, const std::wstring& aIdent) {
    TIniFile file = OpenLangFile();
    WriteString(file, aIdent, aResString.str());
  });
}

void StopStringsGeneration() {
  SetRegistrationObserver(nullptr);
  const std::vector<std::pair<std::wstring, std::wstring>> early = std::exchange(GEarlyStrings, {});
  if (early.empty()) return;
  TIniFile file = OpenLangFile();
  for (const auto& [ident, text] : early) WriteString(file, ident, text);
}
