// The COM and automation functions of ole32 and oleaut32 that the platform
// calls, bound from the system folder when first called instead of imported.
// Loading the two, and what they load in turn, costs a program's start about
// as much as making its first window does under Wine; most runs of the
// program never call them, and none before its window shows.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace Ole {

// The system's functions of the same names. Where the system lacks one, the
// call fails with E_NOTIMPL (0 from StringFromGUID2, null from
// SysAllocStringLen) and does nothing.
HRESULT CoInitializeEx(void* aReserved, DWORD aFlags);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID aClass, IUnknown* aOuter, DWORD aContext, REFIID aInterface, void** aObject);
HRESULT CLSIDFromProgID(const wchar_t* aProgId, CLSID* aClass);
int StringFromGUID2(REFGUID aGuid, wchar_t* aText, int aLength);
BSTR SysAllocStringLen(const wchar_t* aText, UINT aLength);
void SysFreeString(BSTR aText);
HRESULT VariantChangeType(VARIANT* aTarget, const VARIANT* aSource, USHORT aFlags, VARTYPE aType);
HRESULT VariantCopy(VARIANT* aTarget, const VARIANT* aSource);
// An empty variant needs nothing freed, so it loads nothing.
HRESULT VariantClear(VARIANT* aVariant);
// As the system's: the type VT_EMPTY, the reserved words zero; loads nothing.
void VariantInit(VARIANT* aVariant);

}  // namespace Ole
