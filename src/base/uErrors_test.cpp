/*
 * Checks the error catalogue row by row: what a new one holds, which codes it hands out, what it
 * raises and what it writes to disk. Each test builds its own collection, so the process-wide
 * catalogue is never touched and the tests do not depend on one another. Raises mostly go through
 * RaisedError, whose result gives the thrown type, code and message to compare; where the
 * exception is not one of the catalogue's own, the test catches it directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RaisedError_test.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "uErrors.h"

namespace {

// Rows keep the address of their message, not a copy, so these templates sit at namespace scope to
// outlive every collection. The number of placeholders matters: one here, two in the next.
TResourceString rsTestMessage{L"Тестовое сообщение [%s]"};
TResourceString rsTestPair{L"[%s] и [%s]"};

// A class known only to these tests, so a raise of exactly this type proves that the row's own
// class was thrown and not a common base.
class ETestError : public EBaseException {
public:
  using EBaseException::EBaseException;
};

// Spelled out apart from the resource strings and with %d left in place, because saving writes
// templates unformatted. Both texts must match the resource strings letter for letter.
const std::wstring kNotFound9001 = L"Описание исключения с кодом %d не найдено.";
const std::wstring kDuplicate9002 = L"Исключение с кодом %d уже зарегестрировано.";

TEST(ExceptionsCollection, ANewCollectionHoldsTheTwoInternalRows) {
  TExceptionsCollection collection;
  // Stops the test on a wrong count, since the lines below index rows 0 and 1 directly.
  ASSERT_EQ(collection.Count(), 2);
  EXPECT_EQ(collection.IndexOf(9001), 0);
  EXPECT_EQ(collection.IndexOf(9002), 1);
  EXPECT_EQ(collection.Exceptions[0].Description, &rs_err_ErrorDescriptionNotFound);
  EXPECT_EQ(collection.Exceptions[1].Description, &rs_err_DuplicateError);
  EXPECT_EQ(collection.Exceptions[0].ExceptionClass, EExceptionClass::Of<EInternalException>());
  EXPECT_EQ(collection.Exceptions[1].ExceptionClass, EExceptionClass::Of<EInternalException>());

  collection.Clear();
  EXPECT_EQ(collection.Count(), 0);
  EXPECT_EQ(collection.IndexOf(9001), -1);
}

// The next code starts at 12000 and moves to one above any row at or over it. With a fixed row
// 12500, the first message gets 12501, the second 12502, and 12503 is next; a row 11999 is below
// the start and changes nothing.
TEST(ExceptionsCollection, NextPrivateCodeStaysAboveEveryCodeFromTwelveThousand) {
  struct TCase {
    const char* Name;
    std::vector<int> FixedCodes;    // registered first, as fixed rows
    int Messages;                   // then registered by message alone
    std::vector<int> HandedOut;     // the codes those messages got
    int Next;
  };
  const TCase cases[] = {
      {"fixed rows below 12000", {10012, 10049}, 0, {}, 12000},
      {"a fixed row above 12000", {10049, 12500}, 0, {}, 12501},
      {"two rows by message", {}, 2, {12000, 12001}, 12002},
      {"messages after a high fixed row", {12500}, 2, {12501, 12502}, 12503},
      {"only codes below 12000, in any order", {11999, 9500}, 1, {12000}, 12001},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TExceptionsCollection collection;
    // Fixed rows must go in before the messages, because each handed-out code depends on the rows
    // present at that moment.
    for (int code : c.FixedCodes) collection.RegisterException(EExceptionClass::Of<ETestError>(), code, rsTestMessage);
    std::vector<int> handedOut;
    for (int i = 0; i < c.Messages; ++i) handedOut.push_back(collection.RegisterExceptionMessage(rsTestMessage));
    EXPECT_EQ(handedOut, c.HandedOut);
    EXPECT_EQ(collection.NextPrivateExceptionCode(), c.Next);
  }
}

TEST(ExceptionsCollection, RaisesTheRegisteredClassWithItsCodeAndFormattedText) {
  TExceptionsCollection collection;
  collection.RegisterException(EExceptionClass::Of<ETestError>(), 10500, rsTestMessage);
  // Gets 12000: the fixed row 10500 lies below the private range and does not push the code up.
  int privateCode = collection.RegisterExceptionMessage(rsTestPair);

  TRaisedError raised = RaisedError([&] { collection.RaiseException(10500, {L"ключ"}); });
  EXPECT_EQ(raised.Type, typeid(ETestError));
  EXPECT_EQ(raised.Code, 10500);
  EXPECT_EQ(raised.Message, L"Тестовое сообщение [ключ]");

  raised = RaisedError([&] { collection.RaiseException(privateCode, {L"a", L"b"}); });
  EXPECT_EQ(raised.Type, typeid(EPrivateException));
  EXPECT_EQ(raised.Code, 12000);
  EXPECT_EQ(raised.Message, L"[a] и [b]");

  // The platform's handlers catch it as their own exception too.
  bool caught = false;
  // Catching by reference to the platform's class keeps the formatted message, so the flag turns
  // true only when both the catch and the text are right.
  try {
    collection.RaiseException(10500, {L"x"});
  } catch (const Exception& e) {
    caught = e.Message() == L"Тестовое сообщение [x]";
  }
  EXPECT_TRUE(caught);
}

TEST(ExceptionsCollection, AMissingCodeRaisesNineThousandOneNamingIt) {
  const std::wstring expected = L"Описание исключения с кодом 4242 не найдено.";
  TExceptionsCollection collection;
  // The caller's argument is dropped: the fallback formats row 9001 with the missing code itself,
  // which puts 4242 in the text.
  TRaisedError raised = RaisedError([&] { collection.RaiseException(4242, {L"ignored"}); });
  EXPECT_EQ(raised.Type, typeid(EInternalException));
  EXPECT_EQ(raised.Code, 9001);
  EXPECT_EQ(raised.Message, expected);

  // With the internal rows cleared away the answer is the same, and comes at once.
  collection.Clear();
  // With row 9001 gone, the lookup for it fails too, and the error is thrown straight from the
  // resource string instead of through the table.
  raised = RaisedError([&] { collection.RaiseException(4242); });
  EXPECT_EQ(raised.Type, typeid(EInternalException));
  EXPECT_EQ(raised.Code, 9001);
  EXPECT_EQ(raised.Message, expected);
}

TEST(ExceptionsCollection, ADuplicateCodeRaisesNineThousandTwoAndKeepsTheTable) {
  TExceptionsCollection collection;
  collection.RegisterException(EExceptionClass::Of<ETestError>(), 10500, rsTestMessage);
  TRaisedError raised = RaisedError([&] {
    collection.RegisterException(EExceptionClass::Of<EPrivateException>(), 10500, rsTestPair);
  });
  EXPECT_EQ(raised.Type, typeid(EInternalException));
  EXPECT_EQ(raised.Code, 9002);
  EXPECT_EQ(raised.Message, L"Исключение с кодом 10500 уже зарегестрировано.");
  // The duplicate check runs before the append, so row 2, the first after the two internal ones,
  // still has its first message and class.
  ASSERT_EQ(collection.Count(), 3);
  EXPECT_EQ(collection.Exceptions[2].Description, &rsTestMessage);
  EXPECT_EQ(collection.Exceptions[2].ExceptionClass, EExceptionClass::Of<ETestError>());

  // Without its rows the catalogue still refuses, reporting 9002 as not found.
  collection.Clear();
  collection.RegisterException(EExceptionClass::Of<ETestError>(), 10500, rsTestMessage);
  // The refusal asks for 9002 with 10500 as argument. Neither 9002 nor 9001 is in the table, so
  // the text names 9002, the code that could not be described, and 10500 appears nowhere.
  raised = RaisedError([&] { collection.RegisterException(EExceptionClass::Of<ETestError>(), 10500, rsTestMessage); });
  EXPECT_EQ(raised.Code, 9001);
  EXPECT_EQ(raised.Message, L"Описание исключения с кодом 9002 не найдено.");
  EXPECT_EQ(collection.Count(), 1);
}

// Formatting happens before the row's class is raised, so a template with two placeholders and one
// argument ends in the formatter's error and ETestError is never thrown.
TEST(ExceptionsCollection, ATemplateThatDoesNotFitRaisesTheFormatterError) {
  TExceptionsCollection collection;
  collection.RegisterException(EExceptionClass::Of<ETestError>(), 10500, rsTestPair);
  try {
    collection.RaiseException(10500, {L"only one"});
    ADD_FAILURE() << "nothing was raised";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), L"Format '[%s] и [%s]' invalid or incompatible with argument");
  }
}

TEST(ExceptionsCollection, SavesEachRowAsCodeTabTemplateInTheAnsiCodePage) {
  TTempFolder folder;
  TExceptionsCollection collection;
  collection.SaveToFile(folder / L"catalogue.txt");
  // Under Wine the ANSI code page follows the Linux locale, so the Cyrillic
  // bytes are whatever that code page makes of the text.
  const std::string expected = "9001\t" + ToNarrow(kNotFound9001, GetACP()) + "\r\n" + "9002\t" +
                               ToNarrow(kDuplicate9002, GetACP()) + "\r\n";
  EXPECT_EQ(ReadTextFile(folder / L"catalogue.txt"), expected);

  // A second save replaces the file; an empty catalogue leaves it empty.
  collection.Clear();
  collection.SaveToFile(folder / L"catalogue.txt");
  EXPECT_EQ(ReadTextFile(folder / L"catalogue.txt"), "");
}

TEST(ExceptionsCollection, SavingWhereNoFileCanBeMadeSaysWhichFileAndWhy) {
  TTempFolder folder;
  // The folder "missing" is never created, so the system's reason is a path not found rather than
  // a file not found.
  const std::wstring path = folder / L"missing\\catalogue.txt";
  try {
    TExceptionsCollection().SaveToFile(path);
    ADD_FAILURE() << "nothing was raised";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), L"Cannot create file \"" + path + L"\". " + SysErrorMessage(ERROR_PATH_NOT_FOUND));
  }
}

}  // namespace
