// The language store: the languages found in one folder, and the texts of
// the current one in a hash table, read afresh whenever a language is made
// current.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "LangFile.h"

struct TLangItem {
  LANGID LanguageID = 0;
  std::wstring LanguageFileName;  // the file's name without folder and extension
  std::wstring LanguageName;
  std::wstring Author;
  std::wstring AuthorEmail;
};

class THashLangFileStorage : public TObject {
public:
  // With AutoDetect on, setting the folder (or switching AutoDetect on) lists
  // the languages in it.
  bool AutoDetect() const { return FAutoDetect; }
  void SetAutoDetect(bool aAutoDetect);
  // The file mask; files are listed by the extension ".txt" whatever it says.
  const std::wstring& FileName() const { return FFileName; }
  void SetFileName(const std::wstring& aFileName) { FFileName = aFileName; }
  // The language folder, ending in a backslash.
  const std::wstring& LanguagePath() const { return FLanguagePath; }
  void SetLanguagePath(const std::wstring& aLanguagePath);

  // The languages found, in the order the system listed their files.
  const std::vector<TLangItem>& Languages() const { return FLanguages; }
  // The language files passed over because another program held an
  // opportunistic lock on them (full paths), since the language path was set.
  const std::vector<std::wstring>& HeldFiles() const { return FHeldFiles; }
  // The current language's index, or -1 when there is none.
  int CurrentLanguageIndex() const { return FCurrentLanguageIndex; }
  // Makes the language at aIndex current and reads its file again. A file
  // that cannot be read leaves the table empty, and every lookup empty.
  void SetCurrentLanguageIndex(int aIndex);
  // The current language's value for exactly aKey, "<BR>" (any letter case)
  // turned into CR LF; empty when the key or a current language is missing.
  std::wstring Translate(const std::wstring& aKey) const;

private:
  // ReadLangFileBytes, noting a file that was held.
  bool ReadLangFile(const std::wstring& aPath, std::string& aBytes);
  // Lists every "*.txt" file of the folder whose first line begins with
  // "!LanguageID" and whose identifier is a decimal number naming a locale
  // the system knows. Files that fail any of this are passed over.
  void Discover();

  bool FAutoDetect = false;
  std::wstring FFileName;
  std::wstring FLanguagePath;
  std::vector<TLangItem> FLanguages;
  std::vector<std::wstring> FHeldFiles;
  int FCurrentLanguageIndex = -1;
  TLangTable FTable;
};
