// The base library's numbered exceptions and the catalogue that maps each code
// to its message and to the class raised for it, so that code raises an error
// by number and never spells the message itself.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "ResourceStrings.h"
#include "SysUtils.h"

// The root of every exception of the library.
class EBaseProtectException : public Exception {
public:
  using Exception::Exception;
};

// A catalogued error: a message and its code.
class EBaseException : public EBaseProtectException {
public:
  EBaseException(std::wstring aMessage, int aErrorCode = 0);
  int ErrorCode() const { return FErrorCode; }

private:
  int FErrorCode;
};

class EProtectSystem : public EBaseException {
public:
  using EBaseException::EBaseException;
};

// Rows registered by message alone, under codes handed out at run time.
class EPrivateException : public EBaseException {
public:
  using EBaseException::EBaseException;
};

// The catalogue's own two errors, 9001 and 9002.
class EInternalException : public EBaseException {
public:
  using EBaseException::EBaseException;
};

// A class reference for the library's exceptions: it names EBaseException or
// a descendant and raises an object of exactly that class, so a handler can
// catch it as that class, as EBaseException or as the platform's Exception.
class EExceptionClass {
public:
  template <std::derived_from<EBaseException> E>
  static EExceptionClass Of() {
    return EExceptionClass(typeid(E), [](std::wstring aMessage, int aErrorCode) { throw E(std::move(aMessage), aErrorCode); });
  }

  [[noreturn]] void Raise(std::wstring aMessage, int aErrorCode) const;
  const std::type_info& Type() const { return *FType; }
  bool operator==(const EExceptionClass& aOther) const { return *FType == *aOther.FType; }

private:
  using TRaiser = void (*)(std::wstring, int);
  EExceptionClass(const std::type_info& aType, TRaiser aRaiser) : FType(&aType), FRaiser(aRaiser) {}
  const std::type_info* FType;
  TRaiser FRaiser;
};

// One row of the catalogue. The template is a reference to the message, read
// when the row is used, so it is always in the language in effect then.
struct TExceptionDescriptor {
  int Code;
  const TResourceString* Description;
  EExceptionClass ExceptionClass;
};

// Codes of the catalogue's own errors, of the rows fixed at start-up and of
// the codes handed out at run time.
inline constexpr int ecDescriptionNotFound = 9001;
inline constexpr int ecDuplicateCode = 9002;
inline constexpr int ecFirstPrivateCode = 12000;

class TExceptionsCollection {
public:
  // Rows in registration order; only appended, never removed singly.
  std::vector<TExceptionDescriptor> Exceptions;

  // A new collection holds exactly the rows 9001 and 9002.
  TExceptionsCollection();
  virtual ~TExceptionsCollection();
  TExceptionsCollection(const TExceptionsCollection&) = delete;
  TExceptionsCollection& operator=(const TExceptionsCollection&) = delete;

  void RegisterInternalError();
  int Count() const { return static_cast<int>(Exceptions.size()); }
  // Removes every row, the internal ones too.
  void Clear() { Exceptions.clear(); }
  // Appends a row; a code already present raises 9002 and leaves the table as it was.
  void RegisterException(EExceptionClass aExceptionClass, int aCode, const TResourceString& aMsg);
  // Registers aMsg as an EPrivateException under the next free private code
  // and returns that code.
  int RegisterExceptionMessage(const TResourceString& aMsg);
  // 12000, or one above the highest registered code when that is higher.
  int NextPrivateExceptionCode() const;
  // Raises the row's class with its template formatted with aData; a code not
  // in the catalogue raises 9001 naming it instead. A template that does not
  // fit aData raises the formatter's EConvertError.
  [[noreturn]] void RaiseException(int aCode, std::initializer_list<TFormatArg> aData = {}) const;
  // The position of the first row with aCode, or -1.
  int IndexOf(int aCode) const;
  // One line per row, "<code><TAB><template>" unformatted, in the system's
  // ANSI code page, CR LF after each line, replacing aFileName.
  void SaveToFile(const std::wstring& aFileName) const;
};

// The one process-wide catalogue, created on the first call.
TExceptionsCollection& ExceptionsCollection();
void RegisterException(EExceptionClass aExceptionClass, int aCode, const TResourceString& aMsg);
int RegisterExceptionMessage(const TResourceString& aMsg);

// The catalogue's own messages; the constants unit registers them for translation.
extern TResourceString rs_err_ErrorDescriptionNotFound;  // "Описание исключения с кодом %d не найдено."
extern TResourceString rs_err_DuplicateError;            // "Исключение с кодом %d уже зарегестрировано."

// Frees the global catalogue, clearing the reference first.
void uErrors_Finalization();
