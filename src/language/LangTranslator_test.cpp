#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Application.h"
#include "BaseLogFile.h"
#include "BaseLogger.h"
#include "BaseUnits.h"
#include "IniFiles.h"
#include "LangFile.h"
#include "LangTestSupport.h"
#include "LangTranslator.h"
#include "OplockWait.h"
#include "ScopeExit.h"
#include "StdCtrls.h"
#include "Units.h"

using namespace std::string_literals;

namespace {

TResourceString rs_test_Hello{L"Привет"};
TResourceString rs_test_Lines{L"Строка"};
TResourceString rs_test_Format{L"Служба %s не найдена."};

class TRegisterTestStrings : public testing::Environment {
public:
  void SetUp() override {
    RegisterResourceString(&rs_test_Hello, L"rs_test_Hello");
    RegisterResourceString(&rs_test_Lines, L"rs_test_Lines");
    RegisterResourceString(&rs_test_Format, L"rs_test_Format");
  }
};
testing::Environment* const kRegisterTestStrings = testing::AddGlobalTestEnvironment(new TRegisterTestStrings);

// What happened during language changes, in order.
std::vector<std::wstring>& Journal() {
  static std::vector<std::wstring> journal;
  return journal;
}

// A form of the program with a label and a button, which notes in the
// journal each time one of its texts is set.
class TTestLangForm : public TForm {
public:
  TLabel* Label1;
  TButton* btnOk;

  explicit TTestLangForm(TComponent* aOwner) : TForm(aOwner) {
    SetName(L"TestLangForm");
    SetCaption(L"Форма");
    SetClientSize(200, 80);
    Label1 = new TLabel(this);
    Label1->SetName(L"Label1");
    Label1->SetParent(this);
    Label1->SetCaption(L"Метка");
    btnOk = new TButton(this);
    btnOk->SetName(L"btnOk");
    btnOk->SetParent(this);
    btnOk->SetCaption(L"ОК");
  }
  std::wstring ClassName() const override { return L"TTestLangForm"; }
  std::vector<TTextProperty> TextProperties() override {
    std::vector<TTextProperty> properties = TForm::TextProperties();
    for (TTextProperty& property : properties) {
      property.Set = [this, set = property.Set](const std::wstring& aText) {
        Journal().push_back(L"form " + Tag + L": " + aText);
        set(aText);
      };
    }
    return properties;
  }
  std::wstring Tag;
};

std::unique_ptr<TTestLangForm> CreateTestForm(const std::wstring& aTag) {
  std::unique_ptr<TTestLangForm> form(Application().CreateForm<TTestLangForm>());
  form->Tag = aTag;
  return form;
}

const std::wstring kEnglish =
    L"!LanguageID=1033\r\n!LanguageName=English\r\n!TranslationAuthor=Ann\r\n"
    L"!TranslationAuthorEmail=ann@example.com\r\nrs_test_Hello=Hello\r\n"
    L"TTestLangForm.Caption=Form\r\nTTestLangForm.Label1.Caption=Label\r\n";
const std::wstring kGerman =
    L"!LanguageID=1031\r\n!LanguageName=Deutsch\r\nrs_test_Hello=Hallo\r\n"
    L"TTestLangForm.Caption=Formular\r\nTTestLangForm.Label1.Caption=Beschriftung\r\n";

std::vector<LANGID> SortedLanguageIds() {
  std::vector<LANGID> ids;
  for (const TLangItem& item : GetLangManager()->LanguageStorage()->Languages()) ids.push_back(item.LanguageID);
  std::sort(ids.begin(), ids.end());
  return ids;
}

const TLangItem* FindLanguage(LANGID aLanguageID) {
  for (const TLangItem& item : GetLangManager()->LanguageStorage()->Languages())
    if (item.LanguageID == aLanguageID) return &item;
  return nullptr;
}

void ResetTestStrings() {
  rs_test_Hello.SetText(L"Привет");
  rs_test_Lines.SetText(L"Строка");
  rs_test_Format.SetText(L"Служба %s не найдена.");
}

// Every test starts with an empty folder beside the test program (so it is
// the language folder), no settings file, and the messages in Russian; it
// writes its language files, then starts the unit up with StartUp.
class TLangFixture : public testing::Test {
protected:
  void SetUp() override {
    RemoveTree(LocalLangFolder());
    ForceDirectories(LocalLangFolder());
    ResetTestStrings();
    Journal().clear();
  }
  void TearDown() override {
    LangTranslator_Finalization();
    RemoveTree(LocalLangFolder());
    SetDefaultSystemCodePage(CP_ACP);
    ResetTestStrings();
  }
  void StartUp() { LangTranslator_Initialization(); }
  static void WriteLang(const std::wstring& aName, const std::string& aBytes) {
    WriteTextFile(LocalLangFolder() + aName, aBytes);
  }

  TSettingsGuard FSettings;
};

class LangStartUp : public TLangFixture {};
class LangDiscovery : public TLangFixture {};
class LanguageChange : public TLangFixture {};
class LangForms : public TLangFixture {};
class LangFiles : public TLangFixture {};

void NoteNotified() { Journal().push_back(L"notified: " + rs_test_Hello.str()); }

bool GPrevInitProcCalled = false;
void PrevInitProc() { GPrevInitProcCalled = true; }

std::string ResourceBytes(const wchar_t* aName) {
  HRSRC resource = FindResourceW(nullptr, aName, RT_RCDATA);
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return data ? std::string(data, SizeofResource(nullptr, resource)) : std::string();
}

}  // namespace

TEST_F(LangStartUp, TheFolderBesideTheProgramIsTheLanguageFolderWhenItExists) {
  RemoveTree(UserLangFolder());
  StartUp();
  EXPECT_EQ(GetLangManager()->LanguageStorage()->LanguagePath(), LocalLangFolder());
  EXPECT_FALSE(DirectoryExists(UserLangFolder()));  // nothing extracted, nothing created
  EXPECT_EQ(LangFileName, TestBinFolder() + L"language_tests.lang");
  EXPECT_FALSE(GenAllMode);
  EXPECT_EQ(LangRu.ID, 0x0419);
  EXPECT_EQ(LangRu.Code, L"ru");
  EXPECT_EQ(LangEn.ID, 0x0409);
  EXPECT_EQ(LangEn.Code, L"en");
  EXPECT_FALSE(SetLanguage(1049));  // an empty folder: the program stays in Russian
  EXPECT_FALSE(SetLanguage(1033));
  EXPECT_EQ(rs_test_Hello.str(), L"Привет");
}

TEST_F(LangStartUp, WithoutItThePerUserFolderReceivesTheEmbeddedLanguages) {
  RemoveTree(LocalLangFolder());
  RemoveTree(UserLangFolder());
  StartUp();
  EXPECT_EQ(GetLangManager()->LanguageStorage()->LanguagePath(), UserLangFolder());
  EXPECT_EQ(ReadTextFile(UserLangFolder() + L"LANG0.txt"), ResourceBytes(L"LANG0"));
  EXPECT_EQ(ReadTextFile(UserLangFolder() + L"LANG1.txt"), ResourceBytes(L"LANG1"));
  EXPECT_FALSE(FileExists(UserLangFolder() + L"LANG2.txt"));
  EXPECT_EQ(SortedLanguageIds(), (std::vector<LANGID>{1031, 1033}));
  EXPECT_TRUE(SetLanguage(1031));
  EXPECT_EQ(rs_test_Hello.str(), L"Hallo aus dem Programm");
  LangTranslator_Finalization();
  RemoveTree(UserLangFolder());
}

TEST_F(LangStartUp, AnEmbeddedLanguageThatCannotBeWrittenRaisesTheFileCreationError) {
  RemoveTree(LocalLangFolder());
  RemoveTree(UserLangFolder());
  ASSERT_TRUE(ForceDirectories(UserLangFolder() + L"LANG1.txt"));  // a folder where the file belongs
  try {
    StartUp();
    ADD_FAILURE() << "no failure";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), L"Cannot create file \"" + UserLangFolder() + L"LANG1.txt\". " +
                               SysErrorMessage(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(ReadTextFile(UserLangFolder() + L"LANG0.txt"), ResourceBytes(L"LANG0"));
  LangTranslator_Finalization();
  RemoveTree(UserLangFolder());
}

TEST_F(LangStartUp, TheInitializationHookAppliesTheDefaultLanguageAndShutdownFreesEverything) {
  WriteLang(L"en.txt", Utf8File(kEnglish));
  InitProc = PrevInitProc;
  GPrevInitProcCalled = false;
  StartUp();
  EXPECT_NE(InitProc, PrevInitProc);
  EXPECT_FALSE(LanguageChosen);
  Application().Initialize();  // the step this program's entry leaves out
  EXPECT_TRUE(GPrevInitProcCalled);
  EXPECT_TRUE(LanguageChosen);
  EXPECT_EQ(rs_test_Hello.str(), L"Hello");  // no Russian layout here: English is the default

  LangTranslator_Finalization();
  EXPECT_EQ(GetLangManager(), nullptr);
  EXPECT_EQ(GetLangNotifier(), nullptr);
  EXPECT_FALSE(SetLanguage(1033));
  EXPECT_EQ(LangRu.Code, L"");
  EXPECT_EQ(LangEn.Code, L"");
  EXPECT_EQ(LangFileName, L"");
  EXPECT_EQ(InitProc, PrevInitProc);
  EXPECT_EQ(rs_test_Hello.str(), L"Hello");  // texts keep the last translation
  InitProc = nullptr;
}

TEST_F(LangDiscovery, GoodFilesInEveryEncodingAreListedAndTheRestPassedOver) {
  SetDefaultSystemCodePage(CP_UTF8);  // as after the entry's second step: no file follows it
  WriteLang(L"en.txt", Utf8File(kEnglish));
  WriteLang(L"de.txt", Utf16File(kGerman));
  WriteLang(L"uk.TXT", ToNarrow(L"!LanguageID=1058\r\n!LanguageName=Українська\r\nrs_test_Hello=Привіт\r\n", 1251));
  WriteLang(L"be.txt", ToNarrow(L"!LanguageID=1059\r\n!LanguageName=Беларуская\r\nrs_test_Hello=Прывітанне\r\n"));
  WriteLang(L"comment.txt", "; a comment first\r\n!LanguageID=1036\r\nrs_test_Hello=Bonjour\r\n");
  WriteLang(L"zero.txt", "!LanguageID=0\r\n");
  WriteLang(L"word.txt", "!LanguageID=English\r\n");
  WriteLang(L"signed.txt", "!LanguageID=+1040\r\n");
  WriteLang(L"nolocale.txt", "!LanguageID=4660\r\n");  // 0x1234 names no locale
  WriteLang(L"large.txt", "!LanguageID=70000\r\n");
  WriteLang(L"fr.ini", "!LanguageID=1036\r\n");
  WriteLang(L"it.txt.bak", "!LanguageID=1040\r\n");
  ForceDirectories(LocalLangFolder() + L"es.txt");
  StartUp();

  EXPECT_EQ(SortedLanguageIds(), (std::vector<LANGID>{1031, 1033, 1058, 1059}));
  const TLangItem* english = FindLanguage(1033);
  ASSERT_TRUE(english);
  EXPECT_EQ(english->LanguageFileName, L"en");
  EXPECT_EQ(english->LanguageName, L"English");
  EXPECT_EQ(english->Author, L"Ann");
  EXPECT_EQ(english->AuthorEmail, L"ann@example.com");
  EXPECT_EQ(FindLanguage(1058)->LanguageName, L"Українська");
  EXPECT_EQ(FindLanguage(1058)->LanguageFileName, L"uk");
  EXPECT_EQ(FindLanguage(1059)->LanguageName, L"Беларуская");

  struct TCase {
    LANGID Language;
    const wchar_t* Hello;
  };
  for (const TCase& c :
       {TCase{1033, L"Hello"}, TCase{1031, L"Hallo"}, TCase{1058, L"Привіт"}, TCase{1059, L"Прывітанне"}}) {
    EXPECT_TRUE(SetLanguage(c.Language));
    EXPECT_EQ(rs_test_Hello.str(), c.Hello);
  }
  EXPECT_FALSE(SetLanguage(1036));
}

TEST_F(LangDiscovery, OfTwoFilesWithOneIdentifierTheFirstListedWins) {
  WriteLang(L"a.txt", "!LanguageID=1033\r\nrs_test_Hello=from a\r\n");
  WriteLang(L"b.txt", "!LanguageID=1033\r\nrs_test_Hello=from b\r\n");
  StartUp();
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((LocalLangFolder() + L"*.txt").c_str(), &data));
  ASSERT_TRUE(find);
  const std::wstring first = data.cFileName;
  EXPECT_TRUE(SetLanguage(1033));
  EXPECT_EQ(rs_test_Hello.str(), first == L"a.txt" ? L"from a" : L"from b");
}

TEST_F(LanguageChange, AMissingLanguageChangesNothing) {
  WriteLang(L"en.txt", Utf8File(kEnglish));
  StartUp();
  GetLangNotifier()->AddProc(NoteNotified);
  auto form = CreateTestForm(L"1");  // the first form applies the default: English
  ASSERT_EQ(form->Caption(), L"Form");
  Journal().clear();

  EXPECT_FALSE(SetLanguage(1049));
  EXPECT_FALSE(SetLanguage(1031));
  EXPECT_TRUE(Journal().empty());  // no notification, no form touched
  EXPECT_EQ(rs_test_Hello.str(), L"Hello");
  EXPECT_EQ(form->Label1->Caption(), L"Label");
  EXPECT_EQ(GetLangManager()->CurrentLanguageIndex(), 0);
}

TEST_F(LanguageChange, MessagesFirstThenTheNotifiedThenEveryFormInTheApplicationsOrder) {
  TIniFile(SettingsFile()).WriteInteger(L"ML", L"!DefaultLanguage", 1033);
  WriteLang(L"en.txt", Utf8File(kEnglish));
  WriteLang(L"de.txt", Utf8File(kGerman));
  StartUp();
  auto first = CreateTestForm(L"1");
  auto second = CreateTestForm(L"2");
  GetLangNotifier()->AddProc(NoteNotified);
  Journal().clear();

  EXPECT_TRUE(SetLanguage(1031));
  EXPECT_EQ(Journal(), (std::vector<std::wstring>{L"notified: Hallo", L"form 1: Formular", L"form 2: Formular"}));
  EXPECT_EQ(first->Label1->Caption(), L"Beschriftung");
  EXPECT_EQ(second->Label1->Caption(), L"Beschriftung");
  EXPECT_EQ(second->btnOk->Caption(), L"ОК");  // no key: the text stays

  // The current language again: its file is read afresh and everything retranslated.
  WriteLang(L"de.txt", Utf8File(L"!LanguageID=1031\r\nrs_test_Hello=Guten Tag\r\nTTestLangForm.Caption=Fenster\r\n"));
  Journal().clear();
  EXPECT_TRUE(SetLanguage(1031));
  EXPECT_EQ(Journal(), (std::vector<std::wstring>{L"notified: Guten Tag", L"form 1: Fenster", L"form 2: Fenster"}));
  EXPECT_EQ(first->Label1->Caption(), L"Beschriftung");  // a key the language lacks now keeps the text

  second.reset();  // a freed form leaves the list
  Journal().clear();
  EXPECT_TRUE(SetLanguage(1033));
  EXPECT_EQ(Journal(), (std::vector<std::wstring>{L"notified: Hello", L"form 1: Form"}));
}

TEST_F(LanguageChange, LineBreakMarksArriveAsCrLfAndEmptyValuesKeepTheWording) {
  WriteLang(L"en.txt", Utf8File(L"!LanguageID=1033\r\nrs_test_Hello=\r\nrs_test_Lines=one<BR>two<br>three<Br>four\r\n"
                                L"TTestLangForm.Label1.Caption=first<bR>second\r\nTTestLangForm.Caption=\r\n"));
  StartUp();
  auto form = CreateTestForm(L"1");
  EXPECT_EQ(rs_test_Lines.str(), L"one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(form->Label1->Caption(), L"first\r\nsecond");
  EXPECT_EQ(rs_test_Hello.str(), L"Привет");
  EXPECT_EQ(form->Caption(), L"Форма");
}

TEST_F(LangForms, TheFirstFormAppliesTheStoredDefaultLanguageAndLaterOnesOnlyTranslate) {
  WriteLang(L"en.txt", Utf8File(kEnglish));
  WriteLang(L"ru.txt", Utf8File(L"!LanguageID=1049\r\nrs_test_Hello=Здравствуйте\r\nTTestLangForm.Caption=Окно\r\n"));
  TIniFile(SettingsFile()).WriteInteger(L"ML", L"!DefaultLanguage", 1049);
  StartUp();

  // As the entry does: apply the setting, then store the command line's choice.
  EXPECT_TRUE(SetLanguage(GetDefaultLanguage()));
  EXPECT_EQ(rs_test_Hello.str(), L"Здравствуйте");
  EXPECT_FALSE(LanguageChosen);
  StoreDefaultLanguage(LangEn.ID);
  EXPECT_EQ(rs_test_Hello.str(), L"Здравствуйте");  // storing changes no text

  auto first = CreateTestForm(L"1");
  EXPECT_TRUE(LanguageChosen);
  EXPECT_EQ(first->Caption(), L"Form");
  EXPECT_EQ(first->Label1->Caption(), L"Label");
  EXPECT_EQ(rs_test_Hello.str(), L"Hello");

  StoreDefaultLanguage(LangRu.ID);
  auto second = CreateTestForm(L"2");
  EXPECT_EQ(second->Caption(), L"Form");  // translated into the current language, the setting not read again
  EXPECT_EQ(rs_test_Hello.str(), L"Hello");
}

// A form reads the stored language as it is made: another program's brief
// opportunistic lock on the settings file is waited for, not a failure.
TEST_F(LangForms, TheFirstFormWaitsForABriefLockOnTheSettings) {
  WriteLang(L"en.txt", Utf8File(kEnglish));
  WriteLang(L"ru.txt", Utf8File(L"!LanguageID=1049\r\nTTestLangForm.Caption=Окно\r\n"));
  TIniFile(SettingsFile()).WriteInteger(L"ML", L"!DefaultLanguage", 1049);
  StartUp();
  TOplockHolderDouble holder;
  holder.Hold(3);
  auto form = CreateTestForm(L"1");
  EXPECT_EQ(holder.Refused(), 3);
  EXPECT_EQ(form->Caption(), L"Окно");
}

TEST_F(LangFiles, HostileFilesNeitherCrashNorHangAndWhatIsReadableIsRead) {
  // Random bytes.
  std::mt19937 random(20240607);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  WriteLang(L"noise.txt", noise);
  // UTF-16 cut in the middle of a character.
  std::string cut = Utf16File(L"!LanguageID=1031\r\nrs_test_Hello=Hallo\r\nrs_test_Lines=ab");
  WriteLang(L"cut.txt", cut + "c");
  // Invalid UTF-8 after the mark.
  WriteLang(L"badutf8.txt", "\xEF\xBB\xBF!LanguageID=1036\r\nrs_test_Hello=caf\xC3(\xFF\xFE\xC0\xAF)\r\n");
  // Beyond the size limit.
  WriteLang(L"huge.txt", "!LanguageID=1040\r\nrs_test_Hello=" + std::string(50 * 1024 * 1024, 'x') + "\r\n");
  // One line of a million characters.
  WriteLang(L"long.txt", "!LanguageID=1034\r\nrs_test_Hello=" + std::string(1000000, 'y') + "\r\n");
  // NUL characters, a line without "=", an empty key, and a value that is a line break only.
  WriteLang(L"zeros.txt",
            "!LanguageID=1043\r\nrs_test_Hello=a\0b\r\nno equals sign\r\n=empty key\r\n"
            "rs_test_Lines=<BR>\rrs_te\0st_Format=x\n"s);
  WriteLang(L"empty.txt", "");
  // A template that does not fit the arguments it is given.
  WriteLang(L"fmt.txt", "!LanguageID=1045\r\nrs_test_Format=%s %d %s\r\n");
  StartUp();

  EXPECT_EQ(SortedLanguageIds(), (std::vector<LANGID>{1031, 1034, 1036, 1043, 1045}));
  THashLangFileStorage& storage = *GetLangManager()->LanguageStorage();

  EXPECT_TRUE(SetLanguage(1031));
  EXPECT_EQ(rs_test_Hello.str(), L"Hallo");
  EXPECT_EQ(rs_test_Lines.str(), L"ab");  // the odd last byte is dropped

  EXPECT_TRUE(SetLanguage(1036));
  const std::wstring cafe = rs_test_Hello.str();
  EXPECT_EQ(cafe.substr(0, 3), L"caf");
  EXPECT_NE(cafe.find(L'\xFFFD'), std::wstring::npos);

  EXPECT_FALSE(SetLanguage(1040));

  EXPECT_TRUE(SetLanguage(1034));
  EXPECT_EQ(rs_test_Hello.str().size(), 1000000u);
  EXPECT_EQ(rs_test_Hello.str().find_first_not_of(L'y'), std::wstring::npos);

  EXPECT_TRUE(SetLanguage(1043));
  EXPECT_EQ(storage.Translate(L"rs_test_Hello"), std::wstring(L"a\0b", 3));
  EXPECT_EQ(storage.Translate(L""), L"empty key");
  EXPECT_EQ(rs_test_Lines.str(), L"\r\n");
  EXPECT_EQ(storage.Translate(std::wstring(L"rs_te\0st_Format", 15)), L"x");

  EXPECT_TRUE(SetLanguage(1045));
  try {
    Format(rs_test_Format.c_str(), {L"Pavlar82"});
    ADD_FAILURE() << "no failure";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), L"Format '%s %d %s' invalid or incompatible with argument");
  }
}

namespace {

// The held file's name as a language file of the test folder.
std::vector<std::wstring> InTheFolder(std::initializer_list<const wchar_t*> aNames) {
  std::vector<std::wstring> paths;
  for (const wchar_t* name : aNames) paths.push_back(LocalLangFolder() + name);
  return paths;
}

}  // namespace

// Wine has no opportunistic locks: a test double holds one (TOplockHolderDouble)
// at the open that every read of a language file goes through, which is the
// open that never waits inside the system: the one that waits there would
// hold a removal up for as long as the lock's holder pleases, and would never
// meet the double. The installer's reads try it again while a brief lock is
// let go, as its settings calls do; a removal's run never waits, and passes
// the file over at once. Both when the folder is listed at start-up and when
// a language is made current.
TEST_F(LangFiles, TheInstallersReadsWaitForABriefOplockAndARemovalsRunNever) {
  {
    const TOplockOpener current = SetOplockOpener(nullptr);
    EXPECT_EQ(current, &OpenInFolderWithoutWaiting) << "the one open of the language layer is the one that never waits";
  }
  TScopeExit installersAgain([] { SetLanguageFilesWait(owBounded); });
  EXPECT_EQ(LanguageFilesWait(), owBounded) << "a program that says nothing is the installer";
  const int kept = INT_MAX;  // a holder that never lets go
  struct TCase {
    const char* Case;
    TOplockWait Wait;
    bool AtStartUp;  // held as the folder is listed, or as the language is made current
    int HeldFor;
    int Refused;  // the opens the lock turned away
    bool Read;    // the file was read after all
  };
  const TCase cases[] = {
      {"the installer's start-up waits", owBounded, true, 3, 3, true},
      {"the installer's language change waits", owBounded, false, 3, 3, true},
      {"a lock kept past the wait: the file is held", owBounded, true, kept, kOplockWait.Failures, false},
      {"a removal's start-up never waits", owNever, true, 3, 1, false},
      {"a removal's language change never waits", owNever, false, 3, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    WriteLang(L"en.txt", Utf8File(kEnglish));
    SetLanguageFilesWait(c.Wait);
    TOplockHolderDouble holder;
    if (c.AtStartUp) holder.Hold(c.HeldFor, L"en.txt");
    StartUp();
    if (!c.AtStartUp) holder.Hold(c.HeldFor, L"en.txt");
    const bool listed = SetLanguage(1033);
    EXPECT_EQ(holder.Refused(), c.Refused);
    EXPECT_EQ(listed, c.Read || !c.AtStartUp);
    EXPECT_EQ(rs_test_Hello.str(), c.Read ? L"Hello" : L"Привет");
    EXPECT_EQ(HeldLanguageFiles(), c.Read ? std::vector<std::wstring>{} : InTheFolder({L"en.txt"}));
    holder.Hold(0);
    LangTranslator_Finalization();
    ResetTestStrings();
  }
}

// A language file is read only as itself. A link in its place, to a file or a
// folder, is passed over and named, whether it stood there when the folder
// was listed or came in its place afterwards; the program speaks its
// built-in texts instead, and the log says why. Windows opens a link itself
// and shows its reparse point; Wine opens what a link to a file points at,
// and names it by its own path, which is how the read tells it there. A
// plain folder with a language file's name is no language file, and is
// passed over without a word.
TEST_F(LangFiles, ALanguageFileThatIsALinkIsPassedOverNamedAndLogged) {
  TTempFolder elsewhere;
  WriteTextFile(elsewhere / L"fr.txt", Utf8File(L"!LanguageID=1036\r\nrs_test_Hello=Bonjour\r\n"));
  WriteTextFile(elsewhere / L"en.txt", Utf8File(L"!LanguageID=1033\r\nrs_test_Hello=Hello from elsewhere\r\n"));
  ASSERT_TRUE(ForceDirectories(elsewhere / L"target"));
  WriteLang(L"en.txt", Utf8File(kEnglish));
  ASSERT_TRUE(ForceDirectories(LocalLangFolder() + L"es.txt"));
  TFolderLink folderLink(LocalLangFolder() + L"folder.txt", elsewhere / L"target");
  ASSERT_TRUE(folderLink.Planted());
  ASSERT_TRUE(PlantFileLink(LocalLangFolder() + L"fr.txt", elsewhere / L"fr.txt"));
  TScopeExit unlink([] {
    RemoveFileLink(LocalLangFolder() + L"fr.txt");
    RemoveFileLink(LocalLangFolder() + L"en.txt");
  });
  // The installer's log, open before its first language change.
  TUnitsRun base(BaseUnits());
  const std::wstring log = elsewhere / L"install.log";
  InterfaceCast<IBaseLogger>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogger::IID))
      ->AddWriter(TInterfaceRef<ILogWriter>(new TBaseLogFileWriter(log, L"setup")));
  const auto warned = [&](const std::wstring& aName) {
    const std::string line = ToNarrow(LocalLangFolder() + aName) +
                             ": not read, it is a link, and a language file is read only as itself; the program's "
                             "built-in texts stand in for it\r\n";
    const std::string text = ReadTextFile(log);
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  };
  const auto skipped = [] {
    std::vector<std::wstring> links;
    for (const TSkippedLangFile& file : SkippedLanguageFiles()) {
      EXPECT_EQ(file.Reason, lsLink) << ToNarrow(file.Path);
      links.push_back(file.Path);
    }
    std::sort(links.begin(), links.end());
    return links;
  };

  StartUp();
  EXPECT_EQ(SortedLanguageIds(), (std::vector<LANGID>{1033}));
  EXPECT_EQ(skipped(), InTheFolder({L"folder.txt", L"fr.txt"}));
  EXPECT_TRUE(SetLanguage(1033));
  EXPECT_EQ(rs_test_Hello.str(), L"Hello");
  EXPECT_EQ(warned(L"folder.txt"), 1);
  EXPECT_EQ(warned(L"fr.txt"), 1);

  // The current language's file swapped for a link after the listing.
  ASSERT_TRUE(DeleteFileW((LocalLangFolder() + L"en.txt").c_str()));
  ASSERT_TRUE(PlantFileLink(LocalLangFolder() + L"en.txt", elsewhere / L"en.txt"));
  ResetTestStrings();
  EXPECT_TRUE(SetLanguage(1033));
  EXPECT_EQ(rs_test_Hello.str(), L"Привет");
  EXPECT_EQ(skipped(), InTheFolder({L"en.txt", L"folder.txt", L"fr.txt"}));
  EXPECT_EQ(warned(L"en.txt"), 1);
  EXPECT_EQ(warned(L"folder.txt"), 1) << "each file is logged once as met";

  // A removal's run, whose log opens after its language is set, logs them itself.
  LogSkippedLanguageFiles();
  EXPECT_EQ(warned(L"en.txt"), 2);
  EXPECT_EQ(warned(L"folder.txt"), 2);
  EXPECT_EQ(warned(L"fr.txt"), 2);
  LangTranslator_Finalization();
  EXPECT_EQ(ReadTextFile(elsewhere / L"en.txt"),
            Utf8File(L"!LanguageID=1033\r\nrs_test_Hello=Hello from elsewhere\r\n"));
}

TEST(LangNotifier, ProcsRunInTheOrderAddedAndLateAdditionsWaitForTheNextChange) {
  static TLangNotifier* notifier;
  TLangNotifier own;
  notifier = &own;
  Journal().clear();
  own.AddProc(nullptr);
  own.AddProc([] { Journal().push_back(L"a"); });
  own.AddProc([] {
    Journal().push_back(L"b");
    notifier->AddProc([] { Journal().push_back(L"late"); });
  });
  own.AddProc([] { Journal().push_back(L"a"); });
  own.OnLangChanged(nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::wstring>{L"a", L"b", L"a"}));
  Journal().clear();
  own.OnLangChanged(nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::wstring>{L"a", L"b", L"a", L"late"}));
}

TEST(LangFile, TextWithoutAMarkIsUtf8WhenItCanBeAndCodePage1251OtherwiseWhateverTheDefault) {
  const std::wstring cyrillic = L"rs_setup_Install=Удаление ДКР<BR>ёЁ№";
  struct TCase {
    const char* Case;
    std::string Bytes;
    std::wstring Text;
  };
  const TCase cases[] = {
      {"UTF-8 without a mark", ToNarrow(cyrillic, CP_UTF8), cyrillic},
      {"code page 1251", ToNarrow(cyrillic, 1251), cyrillic},
      {"ASCII", "!LanguageID=1033\r\nrs_setup_Install=Removing", L"!LanguageID=1033\r\nrs_setup_Install=Removing"},
      {"UTF-8 with a mark", Utf8File(cyrillic), cyrillic},
      {"UTF-16 with a mark", Utf16File(cyrillic), cyrillic},
      {"1251 bytes that happen to form UTF-8 are UTF-8", "\xD0\xB8", L"и"},  // "Рё" in 1251
      {"nothing", "", L""},
  };
  const UINT before = DefaultSystemCodePage();
  for (UINT codePage : {UINT(1251), UINT(CP_UTF8), UINT(CP_ACP)}) {
    SetDefaultSystemCodePage(codePage);
    for (const TCase& c : cases) EXPECT_EQ(DecodeLangText(c.Bytes), c.Text) << c.Case << ", default " << codePage;
  }
  SetDefaultSystemCodePage(before);
}
