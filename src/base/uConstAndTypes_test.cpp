/*
 * Checks what the start-up left in the global error catalogue and in the list of translatable
 * messages, then raises errors through the catalogue and compares class, code and text. The tests
 * share that one catalogue and the one set of messages, and none of them builds its own. A test
 * that changes a message therefore has to put it back, which TTranslated does when it goes out of
 * scope, and the one that tries to add a row checks that nothing was added.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeindex>
#include <vector>

#include "RaisedError_test.h"
#include "SysUtils.h"
#include "uConstAndTypes.h"
#include "uErrors.h"

namespace {

// The global catalogue here is the one the constants unit's start-up filled,
// as the base units are started for every test of the layer.

// Gives one registered message a text for as long as the object lives, the
// way a language change does, and then its built-in text again.
class TTranslated {
public:
  TTranslated(std::wstring aIdent, std::wstring aText, std::wstring aBuiltIn)
      : FIdent(std::move(aIdent)), FBuiltIn(std::move(aBuiltIn)) {
    // Called from the body because the callback compares with FIdent, which must be set by then.
    Translate(aText);
  }
  // The built-in text comes from the caller and is not read back from the message. It must match
  // the unit's text exactly, or later tests see a different message.
  ~TTranslated() { Translate(FBuiltIn); }

private:
  void Translate(const std::wstring& aText) {
    // The callback is asked by identifier: FIdent gets the new text, any other identifier an empty
    // string.
    TranslateRegisteredStrings([&](const std::wstring& aIdent) { return aIdent == FIdent ? aText : std::wstring(); });
  }
  std::wstring FIdent, FBuiltIn;
};

TEST(StartUpCatalogue, HoldsTheFixedAndPrivateRowsInRegistrationOrder) {
  struct TRow {
    int Code;
    std::type_index Class;
    const TResourceString* Message;
  };
  // The order is that of the start-up's calls, not of the numbers: 10015 follows 10049 because the
  // rpc rows are registered after the socket rows.
  const TRow rows[] = {
      {9001, typeid(EInternalException), &rs_err_ErrorDescriptionNotFound},
      {9002, typeid(EInternalException), &rs_err_DuplicateError},
      {10012, typeid(ECommonError), &s_err_ElementNotExist},
      {10014, typeid(ECommonError), &s_err_CRC32Error},
      {10018, typeid(ECommonError), &s_err_ExecutePlaceError},
      {10019, typeid(ECommonError), &s_err_InvalidParams},
      {10026, typeid(ECommonError), &s_err_WrongParam},
      {10048, typeid(ESocketError), &rs_err_SocketReadTimeout},
      {10049, typeid(ESocketError), &rs_err_SocketGracefullyClosed},
      {10015, typeid(ERPCError), &s_err_MethodNotFound},
      {10028, typeid(ERPCError), &s_err_CannotResolveHostname},
      {10029, typeid(ERPCError), &s_err_ConnectionRefused},
      {10030, typeid(ERPCError), &s_err_UrlIsEmpty},
      {10031, typeid(ERPCError), &s_err_NetworkIdMustBeString},
      {10032, typeid(ERPCError), &s_err_InvalidCommandFormat},
      {10037, typeid(ERPCError), &s_err_PortAlreadyUsed},
      {12000, typeid(EPrivateException), &rs_err_CRCErrorNetDatagramm},
      {12001, typeid(EPrivateException), &rs_err_CallGETError},
      {12002, typeid(EPrivateException), &rs_err_CallGETTimeout},
  };
  const TExceptionsCollection& catalogue = ExceptionsCollection();
  // The count must be exactly 19, so a row added anywhere else fails here. Stopping at a mismatch
  // also keeps the loop below from indexing past the catalogue's end.
  ASSERT_EQ(catalogue.Count(), static_cast<int>(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const TExceptionDescriptor& row = catalogue.Exceptions[i];
    SCOPED_TRACE(row.Code);
    EXPECT_EQ(row.Code, rows[i].Code);
    // Compares addresses, not texts: the row must point to the message object itself, or a
    // translation would not reach it.
    EXPECT_EQ(row.Description, rows[i].Message);
    EXPECT_EQ(std::type_index(row.ExceptionClass.Type()), rows[i].Class);
  }
  EXPECT_EQ(ecCRCErrorNetDatagramm, 12000);
  EXPECT_EQ(ecCallGETError, 12001);
  EXPECT_EQ(ecCallGETTimeout, 12002);
}

TEST(StartUpCatalogue, RegistersItsMessagesForTranslationInOrder) {
  const std::vector<std::wstring> expected = {
      L"s_err_ElementNotExist",       L"s_err_CRC32Error",
      L"s_err_ExecutePlaceError",     L"s_err_InvalidParams",
      L"s_err_WrongParam",            L"s_err_MethodNotFound",
      L"s_err_CannotResolveHostname", L"s_err_ConnectionRefused",
      L"s_err_UrlIsEmpty",            L"s_err_NetworkIdMustBeString",
      L"s_err_InvalidCommandFormat",  L"s_err_PortAlreadyUsed",
      L"rs_err_CRCErrorNetDatagramm", L"rs_err_CallGETError",
      L"rs_err_CallGETTimeout",       L"rs_err_ErrorDescriptionNotFound",
      L"rs_err_DuplicateError",       L"rs_err_SocketReadTimeout",
      L"rs_err_SocketGracefullyClosed",
  };
  // The unit registers its messages one after another, from its first on.
  const std::vector<TRegisteredString> all = RegisteredStrings();
  // Looks for the unit's first message by address, since other units may have registered theirs
  // before it.
  auto first = std::find_if(all.begin(), all.end(), [](const TRegisteredString& e) { return e.ResString == &s_err_ElementNotExist; });
  // If that message is missing, first is the end and the distance is 0, less than 19, so the test
  // stops before the loop reads past the list.
  ASSERT_GE(all.end() - first, static_cast<ptrdiff_t>(expected.size()));
  std::vector<std::wstring> registered;
  for (auto entry = first; entry != first + static_cast<ptrdiff_t>(expected.size()); ++entry) registered.push_back(entry->Ident);
  EXPECT_EQ(registered, expected);
  EXPECT_EQ(DefaultSystemCodePage(), 1251u);
}

TEST(StartUpCatalogue, RaisesItsRowsByCode) {
  struct TCase {
    int Code;
    std::initializer_list<TFormatArg> Data;
    std::type_index Class;
    const wchar_t* Message;
  };
  // Arguments fill the placeholders from left to right. The last row asks for 4242, a code without
  // a row.
  const TCase cases[] = {
      {10030, {}, typeid(ERPCError), L"Сетевой адрес не указан"},
      {10028, {L"host"}, typeid(ERPCError), L"Сетевой адрес не существует \"host\""},
      {10029, {L"srv", L"8080"}, typeid(ERPCError),
       L"Ошибка подключения. Удаленный компьютер [srv] отверг соединение на [8080]."},
      {10049, {}, typeid(ESocketError), L"Подключение завершено."},
      {12002, {L"Query"}, typeid(EPrivateException), L"Время выполнения метода GET.Query истекло."},
      {4242, {}, typeid(EInternalException), L"Описание исключения с кодом 4242 не найдено."},
  };
  for (const TCase& c : cases) {
    TRaisedError raised = RaisedError([&] { ExceptionsCollection().RaiseException(c.Code, c.Data); });
    // RaisedError takes the type from the caught object, so this is the class actually thrown and
    // not the base class it was caught as.
    EXPECT_EQ(raised.Type, c.Class) << c.Code;
    // For a code without a row the catalogue raises its own error 9001, and the code asked for
    // appears only in the message.
    EXPECT_EQ(raised.Code, c.Code == 4242 ? 9001 : c.Code);
    EXPECT_EQ(raised.Message, c.Message);
  }
}

TEST(StartUpCatalogue, RefusesASecondRowForTenThousandTwelve) {
  TExceptionsCollection& catalogue = ExceptionsCollection();
  const int count = catalogue.Count();
  // Class and message both differ from the existing row's, so the number alone causes the refusal.
  TRaisedError raised = RaisedError([] { RegisterException(EExceptionClass::Of<ERPCError>(), 10012, s_err_UrlIsEmpty); });
  EXPECT_EQ(raised.Type, typeid(EInternalException));
  EXPECT_EQ(raised.Code, 9002);
  EXPECT_EQ(raised.Message, L"Исключение с кодом 10012 уже зарегестрировано.");
  EXPECT_EQ(catalogue.Count(), count);
  // The refused call must leave the catalogue as it was: the same count, and 10012 still with its
  // first message.
  EXPECT_EQ(catalogue.Exceptions[static_cast<size_t>(catalogue.IndexOf(10012))].Description, &s_err_ElementNotExist);
}

TEST(StartUpCatalogue, UsesTheTemplateOfTheLanguageInEffectWhenRaising) {
  {
    // The inner block limits the translation to the first raise.
    TTranslated english(L"s_err_ElementNotExist", L"The element [%s] does not exist.",
                        L"Запрошенный элемент не существует. [%s]");
    TRaisedError raised = RaisedError([] { ExceptionsCollection().RaiseException(10012, {L"Pavlar82"}); });
    EXPECT_EQ(raised.Type, typeid(ECommonError));
    EXPECT_EQ(raised.Message, L"The element [Pavlar82] does not exist.");
  }
  // By now the destructor has put the built-in template back, so the same code and argument give
  // the Russian text again.
  TRaisedError raised = RaisedError([] { ExceptionsCollection().RaiseException(10012, {L"Pavlar82"}); });
  EXPECT_EQ(raised.Message, L"Запрошенный элемент не существует. [Pavlar82]");
}

TEST(StartUpCatalogue, ATranslationWhoseTemplateDoesNotFitRaisesTheFormatterError) {
  // The built-in text of 10030 has no placeholder and the code is raised without arguments, so the
  // %s in this translation has nothing to fill it.
  TTranslated broken(L"s_err_UrlIsEmpty", L"No address given: %s", L"Сетевой адрес не указан");
  try {
    ExceptionsCollection().RaiseException(10030);
    ADD_FAILURE() << "nothing was raised";
  } catch (const EConvertError& e) {
    // The formatter's error comes out in place of ERPCError, and it quotes the template that did
    // not fit.
    EXPECT_EQ(e.Message(), L"Format 'No address given: %s' invalid or incompatible with argument");
  }
}

}  // namespace
