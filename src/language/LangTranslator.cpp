#include "LangTranslator.h"

#include <shlobj.h>

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "Application.h"
#include "BaseLogFile.h"
#include "DefaultLanguage.h"
#include "DialogTexts.h"
#include "LangGeneration.h"
#include "LongPaths.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

TLangInfo LangRu{MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), L"ru"};
TLangInfo LangEn{MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), L"en"};
bool GenAllMode = false;
std::wstring LangFileName;
bool LanguageChosen = false;

namespace {

std::unique_ptr<TLangManager> LangManager;
std::unique_ptr<THashLangFileStorage> LangStorage;
std::unique_ptr<TLangNotifier> LangNotifier;
TProcedure PrevInitProc = nullptr;
TOplockWait LanguageFilesWaitMode = owBounded;
// How many of the storage's passed-over files SetLanguage has logged.
size_t SkippedFilesLogged = 0;

constexpr wchar_t kLangFileMask[] = L"*.txt";

// The folder beside the program that bears its name: C:\Tools\Uninstall for
// C:\Tools\Uninstall.exe.
std::wstring LocalLangFolder() { return GetProgramPath() + GetProgramName(true); }

bool LocalLangFolderMissing() { return !DirectoryExists(LocalLangFolder()); }

std::wstring GetUserLangFolder() {
  const std::wstring folder = GetSpecialFolder(CSIDL_APPDATA) + L"Orvantis\\Langs\\" + GetProgramName(true) + L"\\";
  ForceDirectories(folder);  // a folder that cannot be made yields no languages
  return folder;
}

// The user's language folder, or nothing where the system can name no
// application-data folder at all: the program then has no language files of
// its own, and its built-in texts serve.
std::optional<std::wstring> UserLangFolderIfAny() {
  try {
    return GetUserLangFolder();
  } catch (const EOSError&) {
    return std::nullopt;
  }
}

// Writes the program's data resources "LANG0", "LANG1"... out as language
// files in aFolder, up to the first number that has none.
void ExtractEmbeddedLanguages(const std::wstring& aFolder) {
  for (unsigned n = 0;; ++n) {
    const std::wstring name = L"LANG" + std::to_wstring(n);
    HRSRC resource = FindResourceExW(nullptr, RT_RCDATA, name.c_str(), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return;
    // A file that cannot be written raises the platform's file errors, with the system's reason.
    SaveBytesToFile(aFolder + name + L".txt",
                    std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, resource)));
  }
}

int SetLanguageFolder(const std::wstring& aPath, const std::wstring& aFileMask) {
  LangStorage->SetAutoDetect(false);
  LangStorage->SetFileName(aFileMask);
  LangStorage->SetLanguagePath(aPath);
  LangStorage->SetAutoDetect(true);
  return static_cast<int>(LangStorage->Languages().size());
}

void CreateLangObjects() {
  GenAllMode = FindCmdLineSwitch(L"GenAll", L"-/");
  LangFileName = ChangeFileExt(GetProgramName(), L".lang");
  LangStorage = std::make_unique<THashLangFileStorage>();
  LangStorage->SetWait(LanguageFilesWaitMode);
  SkippedFilesLogged = 0;
  LangNotifier = std::make_unique<TLangNotifier>();
  LangManager = std::make_unique<TLangManager>();
  LangManager->SetLanguageStorage(LangStorage.get());
  LangManager->AddChangeNotifier([](TObject* aSender) {
    if (LangNotifier) LangNotifier->OnLangChanged(aSender);
  });
  if (GenAllMode) {
    WriteLangFileHeader();
    StartStringsGeneration();
  }
}

// Each module variable is cleared before its object goes, so nothing reaches
// an object being freed through it.
void FreeLangObjects() {
  std::unique_ptr<TLangManager> manager = std::move(LangManager);
  manager.reset();
  std::unique_ptr<THashLangFileStorage> storage = std::move(LangStorage);
  storage.reset();
  std::unique_ptr<TLangNotifier> notifier = std::move(LangNotifier);
  notifier.reset();
}

void ApplyDefaultLanguage() {
  SetLanguage(GetDefaultLanguage());
  LanguageChosen = true;
}

void LangInitProc() {
  ApplyDefaultLanguage();
  if (PrevInitProc) PrevInitProc();
}

void LogSkipped(const TSkippedLangFile& aFile) { LogStep(llWarning, L"Language", SkippedLanguageFileWarning(aFile)); }

// The files passed over since the last time, start-up's among them.
void LogNewlySkipped() {
  if (!LangStorage) return;
  const std::vector<TSkippedLangFile>& skipped = LangStorage->SkippedFiles();
  for (; SkippedFilesLogged < skipped.size(); ++SkippedFilesLogged) LogSkipped(skipped[SkippedFilesLogged]);
}

}  // namespace

bool SetLanguage(LANGID aLanguageID) {
  if (!LangManager || !LangStorage) return false;
  const std::vector<TLangItem>& languages = LangStorage->Languages();
  for (size_t i = 0; i < languages.size(); ++i) {
    if (languages[i].LanguageID == aLanguageID) {
      LangManager->SetCurrentLanguageIndex(static_cast<int>(i));
      LogNewlySkipped();
      return true;
    }
  }
  LogNewlySkipped();
  return false;
}

TLangManager* GetLangManager() { return LangManager.get(); }

void SetLanguageFilesWait(TOplockWait aWait) {
  LanguageFilesWaitMode = aWait;
  if (LangStorage) LangStorage->SetWait(aWait);
}

TOplockWait LanguageFilesWait() { return LanguageFilesWaitMode; }

std::vector<TSkippedLangFile> SkippedLanguageFiles() {
  return LangStorage ? LangStorage->SkippedFiles() : std::vector<TSkippedLangFile>{};
}

std::vector<std::wstring> HeldLanguageFiles() {
  std::vector<std::wstring> held;
  for (const TSkippedLangFile& file : SkippedLanguageFiles())
    if (file.Reason == lsHeld) held.push_back(file.Path);
  return held;
}

std::wstring SkippedLanguageFileWarning(const TSkippedLangFile& aFile) {
  const wchar_t* why = aFile.Reason == lsHeld ? L"another program holds it (an opportunistic lock)"
                                              : L"it is a link, and a language file is read only as itself";
  return OrdinaryPath(aFile.Path) + L": not read, " + why + L"; the program's built-in texts stand in for it";
}

void LogSkippedLanguageFiles() {
  for (const TSkippedLangFile& file : SkippedLanguageFiles()) LogSkipped(file);
}

TLangNotifier* GetLangNotifier() { return LangNotifier.get(); }

void TLangNotifier::AddProc(TLangNotifyProc aProc) {
  if (aProc) FProcs.push_back(aProc);
}

void TLangNotifier::OnLangChanged(TObject*) {
  const size_t count = FProcs.size();
  for (size_t i = 0; i < count; ++i) FProcs[i]();
}

void TForm::AfterConstruction() {
  TCustomForm::AfterConstruction();
  // A program whose entry settles the language itself (the uninstaller's, from
  // its switches and the settings) marks it chosen before any form exists:
  // read again here, the setting would bring back the stored or the machine's
  // language where the switches' choice could not be stored.
  if (!LanguageChosen) SetLanguage(GetDefaultLanguage());
  LanguageChosen = true;
  if (LangManager) LangManager->TranslateForm(*this);
}

void LangTranslator_Initialization() {
  LanguageChosen = false;
  LangManager.reset();
  LangRu = {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), L"ru"};
  LangEn = {MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), L"en"};
  CreateLangObjects();
  if (LocalLangFolderMissing()) {
    if (const std::optional<std::wstring> folder = UserLangFolderIfAny()) {
      ExtractEmbeddedLanguages(*folder);
      SetLanguageFolder(*folder, kLangFileMask);
    }
  } else {
    SetLanguageFolder(LocalLangFolder(), kLangFileMask);
  }
  PrevInitProc = InitProc;
  InitProc = LangInitProc;
  InstallDialogTexts();
}

void LangTranslator_Finalization() {
  // The last writes of generation may fail; the rest of the shutdown runs
  // all the same, and the failure goes on after it.
  std::exception_ptr failure;
  try {
    StopStringsGeneration();
  } catch (...) {
    failure = std::current_exception();
  }
  // Take the hook out again, so a later start-up does not chain to itself.
  if (InitProc == LangInitProc) InitProc = PrevInitProc;
  PrevInitProc = nullptr;
  FreeLangObjects();
  LangRu.Code.clear();
  LangEn.Code.clear();
  LangFileName.clear();
  if (failure) std::rethrow_exception(failure);
}
