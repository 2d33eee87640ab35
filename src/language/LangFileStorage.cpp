/*
 * Finds the language files of a folder, lists the languages they declare and translates keys
 * through the table of the selected one. Discover builds the list, and SetCurrentLanguageIndex
 * picks an entry from it and reads that file again, because the scan keeps only the descriptive
 * fields. Translate then looks only in the loaded table, so a selection has to come first.
 */
#include "LangFileStorage.h"

#include <algorithm>

#include "FolderEntries.h"
#include "Handles.h"
#include "LongPaths.h"
#include "ResourceStrings.h"
#include "SysUtils.h"

namespace {

constexpr std::wstring_view kLanguageIdKey = L"!LanguageID";
constexpr std::wstring_view kExtension = L".txt";

bool HasLangExtension(std::wstring_view aName) {
  // The size test turns away a file named just ".txt"; the comparison ignores case, so
  // "Russian.TXT" passes.
  return aName.size() > kExtension.size() &&
         CompareStringOrdinal(aName.data() + aName.size() - kExtension.size(), static_cast<int>(kExtension.size()),
                              kExtension.data(), static_cast<int>(kExtension.size()), TRUE) == CSTR_EQUAL;
}

// Decimal digits only, naming a locale the system lists; 0 for anything else.
LANGID ParseLanguageId(std::wstring_view aText) {
  // Five digits are enough for 65535 and keep the sum at 99999 or less, so it cannot overflow;
  // "70000" gets through here and is refused by the range test below.
  if (aText.empty() || aText.size() > 5) return 0;
  unsigned value = 0;
  for (wchar_t c : aText) {
    if (c < L'0' || c > L'9') return 0;
    value = value * 10 + (c - L'0');
  }
  if (value == 0 || value > 0xFFFF) return 0;
  const auto language = static_cast<LANGID>(value);
  return IsValidLocale(MAKELCID(language, SORT_DEFAULT), LCID_SUPPORTED) ? language : 0;
}

// A missing key and an empty value look the same to the caller.
std::wstring ValueOf(const TLangTable& aTable, const std::wstring& aKey) {
  auto it = aTable.find(aKey);
  return it == aTable.end() ? std::wstring() : it->second;
}

}  // namespace

// Switching detection on scans at once, even if it was on already, and a scan drops the current
// selection. Setting the path first and this flag second costs a single scan.
void THashLangFileStorage::SetAutoDetect(bool aAutoDetect) {
  FAutoDetect = aAutoDetect;
  if (FAutoDetect) Discover();
}

void THashLangFileStorage::SetLanguagePath(const std::wstring& aLanguagePath) {
  FLanguagePath = aLanguagePath.empty() ? std::wstring() : IncludeTrailingPathDelimiter(aLanguagePath);
  if (FAutoDetect) Discover();
}

TOwnedKernelHandle THashLangFileStorage::OpenFolder(TOplockWait& aWait) const {
  DWORD error = ERROR_SUCCESS;
  // The object manager's form of the path, which the open that never waits
  // inside the system takes; a folder's name without its last "\".
  std::wstring path = ExtendedLengthPath(FLanguagePath);
  // "\\?\C:\" is exactly 7 characters and keeps its backslash, while "\\?\C:\Lang\" has 12 and
  // loses it.
  if (path.size() > 7 && path.back() == L'\\') path.pop_back();  // "\\?\C:\" stays whole
  return OpenAsWaitSays(aWait, nullptr, L"\\??\\" + path.substr(4),
                        FILE_LIST_DIRECTORY | FILE_TRAVERSE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        odOpen, true, error);
}

bool THashLangFileStorage::ReadLangFile(HANDLE aFolder, const std::wstring& aName, std::string& aBytes,
                                        TOplockWait& aWait) {
  TLangFileSkip skip = lsNone;
  if (ReadLangFileBytes(aFolder, aName, aBytes, aWait, skip)) return true;
  const TSkippedLangFile skipped{FLanguagePath + aName, skip};
  // Only failures with a reason are recorded, and each pair of path and reason once, since
  // selecting the same language repeatedly can meet the same obstacle again.
  if (skip != lsNone && std::find(FSkippedFiles.begin(), FSkippedFiles.end(), skipped) == FSkippedFiles.end())
    FSkippedFiles.push_back(skipped);
  return false;
}

// The index points into FLanguages and FTable holds that entry's texts, so all are reset together;
// after a scan the caller must select a language anew.
void THashLangFileStorage::Discover() {
  FLanguages.clear();
  FSkippedFiles.clear();
  FCurrentLanguageIndex = -1;
  FTable.clear();
  if (FLanguagePath.empty()) return;

  // An open may turn this copy to owNever, which then holds for the rest of the scan, while FWait
  // stays as set for the next one.
  TOplockWait wait = FWait;
  const TOwnedKernelHandle folder = OpenFolder(wait);
  if (!folder) return;
  TFolderListing listing(folder.Get(), L"*");
  TListedEntry entry;
  while (listing.Next(entry)) {
    const std::wstring name(entry.Name);
    if (!HasLangExtension(name)) continue;
    // Tested before the directory flag, so a linked folder with a matching name is reported as a
    // link too.
    if (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      FSkippedFiles.push_back({FLanguagePath + name, lsLink});
      continue;
    }
    if (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string bytes;
    if (!ReadLangFile(folder.Get(), name, bytes, wait)) continue;
    const std::wstring text = DecodeLangText(bytes);
    // The key must open the first line, which spares parsing unrelated text files.
    if (!FirstLine(text).starts_with(kLanguageIdKey)) continue;
    TLangTable table;
    ParseLangLines(text, table);
    const LANGID language = ParseLanguageId(ValueOf(table, std::wstring(kLanguageIdKey)));
    if (!language) continue;
    // The name is stored without its extension, "Russian" for "Russian.txt";
    // SetCurrentLanguageIndex appends it again.
    FLanguages.push_back({language, name.substr(0, name.size() - kExtension.size()), ValueOf(table, L"!LanguageName"),
                          ValueOf(table, L"!TranslationAuthor"), ValueOf(table, L"!TranslationAuthorEmail")});
  }
}

void THashLangFileStorage::SetCurrentLanguageIndex(int aIndex) {
  FTable.clear();
  if (aIndex < 0 || aIndex >= static_cast<int>(FLanguages.size())) {
    FCurrentLanguageIndex = -1;
    return;
  }
  // The index stays set even if the file can no longer be read; the table is then empty and
  // Translate finds nothing.
  FCurrentLanguageIndex = aIndex;
  TOplockWait wait = FWait;
  const TOwnedKernelHandle folder = OpenFolder(wait);
  std::string bytes;
  if (folder && ReadLangFile(folder.Get(), FLanguages[aIndex].LanguageFileName + std::wstring(kExtension), bytes, wait))
    ParseLangLines(DecodeLangText(bytes), FTable);
}

// An empty result means no translation was found or its value is empty. Line breaks are converted
// on each lookup, as the table keeps values as they stand in the file.
std::wstring THashLangFileStorage::Translate(const std::wstring& aKey) const {
  auto it = FTable.find(aKey);
  return it == FTable.end() ? std::wstring() : BrToLineBreaks(it->second);
}
