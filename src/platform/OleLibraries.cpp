/*
 * Forwards calls to ole32 and oleaut32 through function pointers that are looked up at run time.
 * Two structs each hold a library and its pointers, and their constructors bind the whole set at
 * once. The first wrapper that needs a library builds its struct through Ole32() or OleAut32();
 * later calls reuse the pointers. A wrapper tests its pointer before calling and otherwise returns
 * its failure value, so callers need no check of their own.
 */
#include "OleLibraries.h"

#include "LibrarySearch.h"

namespace Ole {

namespace {

struct TOle32 {
  TSystemLibrary Library{L"ole32.dll"};
  // The leading "::" picks the system's declaration rather than Ole's wrapper of the same name.
  // Inside decltype the function is only named for its type, so this creates no import.
  decltype(&::CoInitializeEx) CoInitializeEx = nullptr;
  decltype(&::CoUninitialize) CoUninitialize = nullptr;
  decltype(&::CoCreateInstance) CoCreateInstance = nullptr;
  decltype(&::CLSIDFromProgID) CLSIDFromProgID = nullptr;
  decltype(&::StringFromGUID2) StringFromGUID2 = nullptr;
  TOle32() {
    Library.Bind(CoInitializeEx, "CoInitializeEx");
    Library.Bind(CoUninitialize, "CoUninitialize");
    Library.Bind(CoCreateInstance, "CoCreateInstance");
    Library.Bind(CLSIDFromProgID, "CLSIDFromProgID");
    Library.Bind(StringFromGUID2, "StringFromGUID2");
  }
};

struct TOleAut32 {
  TSystemLibrary Library{L"oleaut32.dll"};
  decltype(&::SysAllocStringLen) SysAllocStringLen = nullptr;
  decltype(&::SysFreeString) SysFreeString = nullptr;
  decltype(&::VariantChangeType) VariantChangeType = nullptr;
  decltype(&::VariantClear) VariantClear = nullptr;
  decltype(&::VariantCopy) VariantCopy = nullptr;
  TOleAut32() {
    Library.Bind(SysAllocStringLen, "SysAllocStringLen");
    Library.Bind(SysFreeString, "SysFreeString");
    Library.Bind(VariantChangeType, "VariantChangeType");
    Library.Bind(VariantClear, "VariantClear");
    Library.Bind(VariantCopy, "VariantCopy");
  }
};

// Loaded once, by whichever thread calls first; kept until the program ends.
const TOle32& Ole32() {
  static const TOle32 library;
  return library;
}

const TOleAut32& OleAut32() {
  static const TOleAut32 library;
  return library;
}

}  // namespace

HRESULT CoInitializeEx(void* aReserved, DWORD aFlags) {
  auto function = Ole32().CoInitializeEx;
  return function ? function(aReserved, aFlags) : E_NOTIMPL;
}

void CoUninitialize() {
  if (auto function = Ole32().CoUninitialize) function();
}

HRESULT CoCreateInstance(REFCLSID aClass, IUnknown* aOuter, DWORD aContext, REFIID aInterface, void** aObject) {
  auto function = Ole32().CoCreateInstance;
  return function ? function(aClass, aOuter, aContext, aInterface, aObject) : E_NOTIMPL;
}

HRESULT CLSIDFromProgID(const wchar_t* aProgId, CLSID* aClass) {
  auto function = Ole32().CLSIDFromProgID;
  return function ? function(aProgId, aClass) : E_NOTIMPL;
}

int StringFromGUID2(REFGUID aGuid, wchar_t* aText, int aLength) {
  auto function = Ole32().StringFromGUID2;
  // GUIDToString in Objects.cpp relies on this 0 to return an empty string.
  return function ? function(aGuid, aText, aLength) : 0;
}

BSTR SysAllocStringLen(const wchar_t* aText, UINT aLength) {
  auto function = OleAut32().SysAllocStringLen;
  return function ? function(aText, aLength) : nullptr;
}

void SysFreeString(BSTR aText) {
  // A null string has nothing to free, so this returns before oleaut32 would be loaded.
  if (!aText) return;
  if (auto function = OleAut32().SysFreeString) function(aText);
}

HRESULT VariantChangeType(VARIANT* aTarget, const VARIANT* aSource, USHORT aFlags, VARTYPE aType) {
  auto function = OleAut32().VariantChangeType;
  // The cast lets the call compile whether or not the system header declares the source as const.
  return function ? function(aTarget, const_cast<VARIANT*>(aSource), aFlags, aType) : E_NOTIMPL;
}

HRESULT VariantCopy(VARIANT* aTarget, const VARIANT* aSource) {
  auto function = OleAut32().VariantCopy;
  return function ? function(aTarget, const_cast<VARIANT*>(aSource)) : E_NOTIMPL;
}

HRESULT VariantClear(VARIANT* aVariant) {
  // The type is read before anything else, so the variant must already be initialized, by
  // VariantInit for instance.
  if (V_VT(aVariant) == VT_EMPTY) return S_OK;
  auto function = OleAut32().VariantClear;
  return function ? function(aVariant) : E_NOTIMPL;
}

void VariantInit(VARIANT* aVariant) {
  // Only the type and reserved words are written; the value keeps its old bytes, and whatever a
  // variant in use owned is not freed.
  V_VT(aVariant) = VT_EMPTY;
  aVariant->wReserved1 = aVariant->wReserved2 = aVariant->wReserved3 = 0;
}

}  // namespace Ole
