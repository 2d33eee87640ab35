/*
 * Checks how a form's texts reach the generated language file, reading them back through the
 * private-profile functions. The fixture starts the language unit before each test, since
 * CollectFormStrings creates no form without a manager. Each test names its file only afterwards,
 * because start-up sets LangFileName itself. Two counters show whether a form was created and
 * freed again.
 */
#include <gtest/gtest.h>

#include "LangGeneration.h"
#include "LangTranslator.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

int GFormsAlive = 0;
int GFormsCreated = 0;

// A form whose texts come in an order that the written section must sort.
class TGenForm : public TForm {
public:
  explicit TGenForm(TComponent* aOwner) : TForm(aOwner) {
    ++GFormsAlive;
    ++GFormsCreated;
    SetName(L"GenForm");
    SetCaption(L"Заголовок");
    AddLabel(L"zLast", L"последний");
    AddLabel(L"Alpha", L"две\r\nстроки");
    AddLabel(L"empty", L"");
    AddLabel(L"beta", L"второй");
  }
  ~TGenForm() override { --GFormsAlive; }
  std::wstring ClassName() const override { return L"TGenForm"; }

private:
  void AddLabel(const wchar_t* aName, const wchar_t* aCaption) {
    TLabel* label = new TLabel(this);
    label->SetName(aName);
    label->SetParent(this);
    label->SetCaption(aCaption);
  }
};

// Generation mode switched on for one test, writing into a temporary file.
class FormStrings : public testing::Test {
protected:
  void SetUp() override {
    LangTranslator_Initialization();
    // GFormsAlive needs no reset here: each destructor takes back what its constructor counted.
    GFormsCreated = 0;
  }
  void TearDown() override {
    GenAllMode = false;
    LangTranslator_Finalization();
  }
  std::wstring Read(const wchar_t* aKey) {
    wchar_t value[256] = {};
    // The default tells an absent key from one stored with an empty value.
    GetPrivateProfileStringW(L"TGenForm", aKey, L"<missing>", value, 256, LangFileName.c_str());
    return value;
  }
  TTempFolder folder;
};

}  // namespace

TEST_F(FormStrings, OutsideGenerationModeNoFormIsCreatedAndNothingWritten) {
  LangFileName = folder.Path() + L"Uninstall.lang";
  RegisterFormClass(FormClassOf<TGenForm>(L"TGenForm"));
  EXPECT_EQ(GFormsCreated, 0);
  EXPECT_FALSE(FileExists(LangFileName));
}

TEST_F(FormStrings, AreWrittenSortedWithLineBreaksMarkedAndTheFormFreed) {
  // Switched on after start-up, so no header has been written and WriteFormStrings begins the file
  // itself.
  GenAllMode = true;
  LangFileName = folder.Path() + L"Uninstall.lang";
  RegisterFormClass(FormClassOf<TGenForm>(L"TGenForm"));
  EXPECT_EQ(GFormsCreated, 1);
  EXPECT_EQ(GFormsAlive, 0);

  std::vector<std::wstring> lines;
  TCustomForm* form = nullptr;
  CollectFormStrings(FormClassOf<TGenForm>(L"TGenForm"), lines, form);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Visible());
  delete form;
  // Letter case is ignored: beta comes before Caption, which an ordinal comparison would put first
  // because C is below b.
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"TGenForm.Alpha.Caption=две\r\nстроки", L"TGenForm.beta.Caption=второй",
                                              L"TGenForm.Caption=Заголовок", L"TGenForm.zLast.Caption=последний"}));

  EXPECT_EQ(Read(L"TGenForm.Alpha.Caption"), L"две<BR>строки");
  EXPECT_EQ(Read(L"TGenForm.empty.Caption"), L"<missing>");  // empty texts are not written

  // Writes the texts again, then deletes TGenForm.beta.Caption, the class name and a dot being put
  // before the excluded name.
  WriteFormStrings(FormClassOf<TGenForm>(L"TGenForm"), {L"beta.Caption"});
  EXPECT_EQ(Read(L"TGenForm.beta.Caption"), L"<missing>");
  EXPECT_EQ(Read(L"TGenForm.zLast.Caption"), L"последний");
}
