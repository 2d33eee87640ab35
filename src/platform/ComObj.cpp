/*
 * Turns COM and Automation results into C++ values and exceptions. DispGet, DispPut and DispCall
 * share one Invoke helper, which looks up the member's identifier, lays out the arguments and
 * raises EOleSysError on failure. Values travel as TOleVariant, which owns what its VARIANT holds;
 * the bare VARIANT copies passed as arguments own nothing and hold good only while the TOleVariant
 * they came from lives.
 */
#include "ComObj.h"

#include <vector>

TResourceString SOleError{L"OLE error %.8x"};

namespace {

std::wstring OleErrorMessage(HRESULT aErrorCode) {
  std::wstring text = SysErrorMessage(static_cast<DWORD>(aErrorCode));
  if (!text.empty()) return text;
  return Format(SOleError.c_str(), {static_cast<uint32_t>(aErrorCode)});
}

// The member's dispatch identifier; an unknown name raises DISP_E_UNKNOWNNAME.
DISPID MemberId(IDispatch* aObject, const std::wstring& aMember) {
  if (!aObject) RaiseOleError(E_POINTER);
  LPOLESTR name = const_cast<LPOLESTR>(aMember.c_str());
  DISPID id = DISPID_UNKNOWN;
  OleCheck(aObject->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
  return id;
}

// Invoke with the arguments in the order the caller wrote them (Automation
// wants them last first). An object that describes its own failure
// (DISP_E_EXCEPTION) is reported with its description and code.
TOleVariant Invoke(IDispatch* aObject, const std::wstring& aMember, WORD aFlags, std::vector<VARIANT> aArgs) {
  DISPID id = MemberId(aObject, aMember);
  // Arguments written a, b, c are stored as c, b, a. These are bitwise copies, so they are not
  // cleared here: the caller's values still own the strings and objects.
  std::vector<VARIANT> reversed(aArgs.rbegin(), aArgs.rend());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // Automation wants the new value of a property put as a named argument, DISPID_PROPERTYPUT.
  // Named arguments stand first in the array, which is where the reversal has put the value
  // written last.
  if (aFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  TOleVariant result;
  EXCEPINFO info{};
  UINT badArg = 0;
  HRESULT hr = aObject->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, aFlags, &params,
                               (aFlags & DISPATCH_PROPERTYPUT) ? nullptr : result.Put(), &info, &badArg);
  if (hr == DISP_E_EXCEPTION) {
    // An object may put off filling in the texts until they are asked for, so this must run before
    // any field is read.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    // With no scode given, the error keeps the general code DISP_E_EXCEPTION.
    HRESULT code = info.scode ? info.scode : hr;
    // The three strings belong to the caller of Invoke. The description is copied first, so that
    // all of them can be freed before either throw.
    std::wstring description = info.bstrDescription ? std::wstring(info.bstrDescription) : std::wstring();
    Ole::SysFreeString(info.bstrSource);
    Ole::SysFreeString(info.bstrDescription);
    Ole::SysFreeString(info.bstrHelpFile);
    while (!description.empty() && description.back() <= L' ') description.pop_back();
    if (description.empty()) throw EOleSysError(code);
    throw EOleSysError(code, description);
  }
  OleCheck(hr);
  return result;
}

}  // namespace

EOleSysError::EOleSysError(HRESULT aErrorCode) : Exception(OleErrorMessage(aErrorCode)), FErrorCode(aErrorCode) {}

EOleSysError::EOleSysError(HRESULT aErrorCode, std::wstring aMessage)
    : Exception(std::move(aMessage)), FErrorCode(aErrorCode) {}

void RaiseOleError(HRESULT aErrorCode) { throw EOleSysError(aErrorCode); }

TOleVariant::TOleVariant(int aValue) : TOleVariant() {
  FValue.vt = VT_I4;
  FValue.lVal = aValue;
}

TOleVariant::TOleVariant(const std::wstring& aValue) : TOleVariant() {
  // The explicit length keeps embedded null characters. The type is set only once the allocation
  // has succeeded, so the destructor that runs after a throw finds an empty variant.
  BSTR text = Ole::SysAllocStringLen(aValue.data(), static_cast<UINT>(aValue.size()));
  if (!text) RaiseOleError(E_OUTOFMEMORY);
  FValue.vt = VT_BSTR;
  FValue.bstrVal = text;
}

TOleVariant::TOleVariant(IDispatch* aValue) : TOleVariant() {
  FValue.vt = VT_DISPATCH;
  FValue.pdispVal = aValue;
  if (aValue) aValue->AddRef();
}

TOleVariant::TOleVariant(const TOleVariant& aOther) : TOleVariant() {
  OleCheck(Ole::VariantCopy(&FValue, const_cast<VARIANT*>(&aOther.FValue)));
}

TOleVariant& TOleVariant::operator=(const TOleVariant& aOther) {
  if (this != &aOther) OleCheck(Ole::VariantCopy(&FValue, const_cast<VARIANT*>(&aOther.FValue)));
  return *this;
}

bool TOleVariant::AsBoolean() const {
  TOleVariant converted;
  OleCheck(Ole::VariantChangeType(converted.Put(), const_cast<VARIANT*>(&FValue), 0, VT_BOOL));
  return converted.FValue.boolVal != VARIANT_FALSE;
}

TComPtr<IDispatch> TOleVariant::AsDispatch() const {
  TOleVariant converted;
  OleCheck(Ole::VariantChangeType(converted.Put(), const_cast<VARIANT*>(&FValue), 0, VT_DISPATCH));
  if (!converted.FValue.pdispVal) RaiseOleError(E_POINTER);
  // The converted value drops its own reference when it goes out of scope, so another is taken for
  // the pointer that is returned.
  converted.FValue.pdispVal->AddRef();
  return TComPtr<IDispatch>(converted.FValue.pdispVal);
}

TComPtr<IDispatch> CreateOleObject(const std::wstring& aProgId) {
  CLSID classId;
  OleCheck(Ole::CLSIDFromProgID(aProgId.c_str(), &classId));
  TComPtr<IDispatch> object;
  OleCheck(Ole::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(object.Put())));
  return object;
}

TOleVariant DispGet(IDispatch* aObject, const std::wstring& aMember) {
  // Both flags are passed because a late-bound caller can't tell whether the name is a property or
  // a method without parameters.
  return Invoke(aObject, aMember, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {});
}

void DispPut(IDispatch* aObject, const std::wstring& aMember, const TOleVariant& aValue) {
  Invoke(aObject, aMember, DISPATCH_PROPERTYPUT, {aValue.Get()});
}

TOleVariant DispCall(IDispatch* aObject, const std::wstring& aMember, std::initializer_list<TOleVariant> aArgs) {
  std::vector<VARIANT> args;
  // Shallow copies: the initializer list keeps the originals alive until the call has returned.
  for (const TOleVariant& arg : aArgs) args.push_back(arg.Get());
  return Invoke(aObject, aMember, DISPATCH_METHOD, std::move(args));
}
