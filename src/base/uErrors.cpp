#include "uErrors.h"

#include <memory>

TResourceString rs_err_ErrorDescriptionNotFound{L"Описание исключения с кодом %d не найдено."};
TResourceString rs_err_DuplicateError{L"Исключение с кодом %d уже зарегестрировано."};

EBaseException::EBaseException(std::wstring aMessage, int aErrorCode)
    : EBaseProtectException(std::move(aMessage)), FErrorCode(aErrorCode) {}

void EExceptionClass::Raise(std::wstring aMessage, int aErrorCode) const {
  FRaiser(std::move(aMessage), aErrorCode);
  // The raiser always throws; this only keeps the promise of [[noreturn]].
  throw EBaseException(std::wstring(), aErrorCode);
}

TExceptionsCollection::TExceptionsCollection() {
  Clear();
  RegisterInternalError();
}

TExceptionsCollection::~TExceptionsCollection() { Clear(); }

void TExceptionsCollection::RegisterInternalError() {
  RegisterException(EExceptionClass::Of<EInternalException>(), ecDescriptionNotFound, rs_err_ErrorDescriptionNotFound);
  RegisterException(EExceptionClass::Of<EInternalException>(), ecDuplicateCode, rs_err_DuplicateError);
}

void TExceptionsCollection::RegisterException(EExceptionClass aExceptionClass, int aCode, const TResourceString& aMsg) {
  if (IndexOf(aCode) >= 0) RaiseException(ecDuplicateCode, {aCode});
  Exceptions.push_back({aCode, &aMsg, aExceptionClass});
}

int TExceptionsCollection::RegisterExceptionMessage(const TResourceString& aMsg) {
  int code = NextPrivateExceptionCode();
  RegisterException(EExceptionClass::Of<EPrivateException>(), code, aMsg);
  return code;
}

int TExceptionsCollection::NextPrivateExceptionCode() const {
  int next = ecFirstPrivateCode;
  for (const TExceptionDescriptor& row : Exceptions)
    if (row.Code >= next) next = row.Code + 1;
  return next;
}

void TExceptionsCollection::RaiseException(int aCode, std::initializer_list<TFormatArg> aData) const {
  int index = IndexOf(aCode);
  if (index < 0) {
    // Without row 9001 too (a cleared collection) the missing code is still
    // reported as 9001, straight from its message, rather than by asking the
    // catalogue for 9001 again and again.
    if (aCode == ecDescriptionNotFound || IndexOf(ecDescriptionNotFound) < 0)
      throw EInternalException(Format(rs_err_ErrorDescriptionNotFound.c_str(), {aCode}), ecDescriptionNotFound);
    RaiseException(ecDescriptionNotFound, {aCode});
  }
  const TExceptionDescriptor& row = Exceptions[static_cast<size_t>(index)];
  row.ExceptionClass.Raise(Format(row.Description->c_str(), aData), row.Code);
}

int TExceptionsCollection::IndexOf(int aCode) const {
  for (size_t i = 0; i < Exceptions.size(); ++i)
    if (Exceptions[i].Code == aCode) return static_cast<int>(i);
  return -1;
}

void TExceptionsCollection::SaveToFile(const std::wstring& aFileName) const {
  std::wstring text;
  for (const TExceptionDescriptor& row : Exceptions) {
    text += std::to_wstring(row.Code);
    text += L'\t';
    text += row.Description->c_str();
    text += L"\r\n";
  }
  // The system's ANSI code page, whatever default the process has chosen for
  // its own 8-bit text.
  SaveBytesToFile(aFileName, ToNarrow(text, GetACP()));
}

namespace {
std::unique_ptr<TExceptionsCollection> GExceptionsCollection;
}

TExceptionsCollection& ExceptionsCollection() {
  if (!GExceptionsCollection) GExceptionsCollection = std::make_unique<TExceptionsCollection>();
  return *GExceptionsCollection;
}

void RegisterException(EExceptionClass aExceptionClass, int aCode, const TResourceString& aMsg) {
  ExceptionsCollection().RegisterException(aExceptionClass, aCode, aMsg);
}

int RegisterExceptionMessage(const TResourceString& aMsg) { return ExceptionsCollection().RegisterExceptionMessage(aMsg); }

void uErrors_Finalization() {
  // release() clears the global before the catalogue goes, so nothing can
  // reach a catalogue that is being destroyed.
  std::unique_ptr<TExceptionsCollection> catalogue(GExceptionsCollection.release());
}
