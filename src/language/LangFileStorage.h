// The language store: the languages found in one folder, and the texts of
// the current one in a hash table, read afresh whenever a language is made
// current.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "Handles.h"
#include "LangFile.h"

// A language file passed over although it is there, and why.
struct TSkippedLangFile {
  std::wstring Path;  // the language path and the file's name
  TLangFileSkip Reason;
  bool operator==(const TSkippedLangFile&) const = default;
};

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
  // How the reads of the language files meet another program's opportunistic
  // lock (OplockWait.h); owBounded unless set. Each listing of the folder and
  // each read of the current language waits so at most once.
  TOplockWait Wait() const { return FWait; }
  void SetWait(TOplockWait aWait) { FWait = aWait; }
  // The language files passed over, each once, in the order met, since the
  // language path was set: held by another program past the wait, or links.
  const std::vector<TSkippedLangFile>& SkippedFiles() const { return FSkippedFiles; }
  // The current language's index, or -1 when there is none.
  int CurrentLanguageIndex() const { return FCurrentLanguageIndex; }
  // Makes the language at aIndex current and reads its file again. A file
  // that cannot be read leaves the table empty, and every lookup empty.
  void SetCurrentLanguageIndex(int aIndex);
  // The current language's value for exactly aKey, "<BR>" (any letter case)
  // turned into CR LF; empty when the key or a current language is missing.
  std::wstring Translate(const std::wstring& aKey) const;

private:
  // The language folder, opened to be listed and to open its files by name;
  // null when it cannot be.
  TOwnedKernelHandle OpenFolder(TOplockWait& aWait) const;
  // ReadLangFileBytes, noting a file that was passed over.
  bool ReadLangFile(HANDLE aFolder, const std::wstring& aName, std::string& aBytes, TOplockWait& aWait);
  // Lists every "*.txt" file of the folder whose first line begins with
  // "!LanguageID" and whose identifier is a decimal number naming a locale
  // the system knows. Files that fail any of this are passed over; a link is
  // noted as such, listed as one or found to be one when opened.
  void Discover();

  bool FAutoDetect = false;
  std::wstring FFileName;
  std::wstring FLanguagePath;
  std::vector<TLangItem> FLanguages;
  TOplockWait FWait = owBounded;
  std::vector<TSkippedLangFile> FSkippedFiles;
  int FCurrentLanguageIndex = -1;
  TLangTable FTable;
};
