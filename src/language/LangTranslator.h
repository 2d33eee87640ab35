// The program's one language manager: start-up finds the language folder and
// the languages in it, SetLanguage switches languages, and every form of the
// program, derived from TForm, is translated right after its construction.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "Forms.h"
#include "LangManager.h"
#include "OplockWait.h"

// A language the program knows by name.
struct TLangInfo {
  LANGID ID;
  std::wstring Code;
};
extern TLangInfo LangRu;  // 0x0419 (1049), "ru"
extern TLangInfo LangEn;  // 0x0409 (1033), "en"

// True when the command line holds "GenAll" (with "-" or "/"); fixed at start-up.
extern bool GenAllMode;
// The generated language file: the program's own path with ".lang".
extern std::wstring LangFileName;
// The default language has been applied by a form's construction, by the
// application-initialization hook, or by a program's entry that settled the
// language itself; from then on forms only translate.
extern bool LanguageChosen;

// Makes the language with identifier aLanguageID current, running the whole
// language change even when it is current already. False, and nothing
// changes, when the store has no such language (or there is no manager).
bool SetLanguage(LANGID aLanguageID);
// The language manager; null before start-up and after shutdown.
TLangManager* GetLangManager();
// How the language files' reads meet another program's opportunistic lock
// (OplockWait.h). The installer's wait, bounded, for a brief lock to be let
// go (owBounded, unless told otherwise); a removal's run waits on no other
// program and says owNever before the language unit starts, whose start-up
// reads every file of the language folder. It stays for the process.
void SetLanguageFilesWait(TOplockWait aWait);
TOplockWait LanguageFilesWait();

// The language files passed over since start-up, in the order met: held by
// another program past the wait (an opportunistic lock), or links. The
// program speaks its built-in texts instead of theirs.
std::vector<TSkippedLangFile> SkippedLanguageFiles();
// Of those, the ones another program held (full paths).
std::vector<std::wstring> HeldLanguageFiles();
// The log's warning about a file passed over (fixed English, as every log
// line): its path in the ordinary form and why.
std::wstring SkippedLanguageFileWarning(const TSkippedLangFile& aFile);
// Logs that warning (step "Language") for every file passed over so far.
// SetLanguage logs the ones not logged yet itself, for a program whose log
// is open by then (the installer's); a removal's run, whose log opens after
// its language is set, calls this once its log is open.
void LogSkippedLanguageFiles();

using TLangNotifyProc = void (*)();

// The procedures to call after each language change.
class TLangNotifier : public TObject {
public:
  // Appends aProc; a null one is ignored, a repeated one called twice.
  void AddProc(TLangNotifyProc aProc);
  // Calls the procedures in the order added; those added meanwhile wait for
  // the next change.
  void OnLangChanged(TObject* aSender);

private:
  std::vector<TLangNotifyProc> FProcs;
};
// The notifier the manager tells of each change; null outside the unit's life.
TLangNotifier* GetLangNotifier();

// The base class of every form of the program.
class TForm : public TCustomForm {
public:
  using TCustomForm::TCustomForm;
  // After the platform form's own step (the creation handler has run): the
  // first form of a run makes the stored default language current, then
  // every form translates itself into the current language.
  void AfterConstruction() override;
};

void LangTranslator_Initialization();
void LangTranslator_Finalization();
