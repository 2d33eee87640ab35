// COM for the program's units: the COM error, Automation objects created by
// programmatic identifier, and late-bound calls by member name.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <concepts>
#include <initializer_list>
#include <string>

#include "Handles.h"
#include "OleLibraries.h"
#include "SysUtils.h"

// A failed COM call: its result code, and the system's text for it (or
// "OLE error <code>" when the system has none). A failure that an Automation
// object reports with its own description carries that description instead.
class EOleSysError : public Exception {
public:
  explicit EOleSysError(HRESULT aErrorCode);
  EOleSysError(HRESULT aErrorCode, std::wstring aMessage);
  HRESULT ErrorCode() const { return FErrorCode; }

private:
  HRESULT FErrorCode;
};

extern TResourceString SOleError;  // "OLE error %.8x"

[[noreturn]] void RaiseOleError(HRESULT aErrorCode);
// Raises EOleSysError for a failed result; returns it otherwise (S_FALSE included).
inline HRESULT OleCheck(HRESULT aResult) {
  if (FAILED(aResult)) RaiseOleError(aResult);
  return aResult;
}

// COM on the calling thread, single-threaded apartment, for the life of the
// object. A thread that runs COM in another mode already uses it as it is:
// only a start that succeeded is undone.
class TComApartment {
public:
  TComApartment() : FResult(Ole::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TComApartment() {
    if (SUCCEEDED(FResult)) Ole::CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

  // What CoInitializeEx answered: S_FALSE when the thread was already in one.
  HRESULT Result() const { return FResult; }

private:
  HRESULT FResult;
};

// A VARIANT that clears itself.
class TOleVariant {
public:
  TOleVariant() { Ole::VariantInit(&FValue); }
  // Only a real bool: a pointer or a text must not become VT_BOOL.
  template <typename T>
    requires std::same_as<T, bool>
  TOleVariant(T aValue) : TOleVariant() {
    FValue.vt = VT_BOOL;
    FValue.boolVal = aValue ? VARIANT_TRUE : VARIANT_FALSE;
  }
  TOleVariant(int aValue);
  TOleVariant(const std::wstring& aValue);
  TOleVariant(const wchar_t* aValue) : TOleVariant(std::wstring(aValue ? aValue : L"")) {}
  TOleVariant(IDispatch* aValue);  // takes a reference of its own
  TOleVariant(const TOleVariant& aOther);
  TOleVariant& operator=(const TOleVariant& aOther);
  ~TOleVariant() { Ole::VariantClear(&FValue); }

  const VARIANT& Get() const { return FValue; }
  VARIANT* Put() {
    Ole::VariantClear(&FValue);
    return &FValue;
  }
  VARTYPE Type() const { return FValue.vt; }

  // Conversions as Automation performs them; a value that does not convert
  // raises EOleSysError (e.g. DISP_E_TYPEMISMATCH).
  bool AsBoolean() const;
  // The object a property returned; raises when the value holds none.
  TComPtr<IDispatch> AsDispatch() const;

private:
  VARIANT FValue;
};

// Creates the Automation object registered under aProgId ("HNetCfg.FwMgr")
// and returns its IDispatch. The calling thread must have COM initialised.
TComPtr<IDispatch> CreateOleObject(const std::wstring& aProgId);

// Late-bound Automation by member name (GetIDsOfNames, then Invoke). Every
// failure raises EOleSysError.
TOleVariant DispGet(IDispatch* aObject, const std::wstring& aMember);
void DispPut(IDispatch* aObject, const std::wstring& aMember, const TOleVariant& aValue);
TOleVariant DispCall(IDispatch* aObject, const std::wstring& aMember, std::initializer_list<TOleVariant> aArgs);
