#include "Objects.h"

#include <cstring>

TResourceString SIntfCastError{L"Interface not supported"};
TResourceString SAbstractError{L"Abstract Error"};

std::wstring GUIDToString(const GUID& aGUID) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring text = L"{";
  auto hex = [&](uint32_t aValue, int aDigits) {
    for (int shift = (aDigits - 1) * 4; shift >= 0; shift -= 4) text += kDigits[(aValue >> shift) & 0xF];
  };
  hex(aGUID.Data1, 8);
  text += L'-';
  hex(aGUID.Data2, 4);
  text += L'-';
  hex(aGUID.Data3, 4);
  text += L'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) text += L'-';
    hex(aGUID.Data4[i], 2);
  }
  return text + L"}";
}

bool SameGUID(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

TClass::TClass(std::wstring_view aClassName, const TClass* aParent, std::initializer_list<TInterfaceEntry> aInterfaces)
    : FClassName(aClassName), FParent(aParent), FInterfaces(aInterfaces) {}

bool TClass::InheritsFrom(const TClass& aClass) const {
  for (const TClass* type = this; type; type = type->FParent)
    if (type == &aClass) return true;
  return false;
}

const TClass::TInterfaceEntry* TClass::GetInterfaceEntry(const GUID& aIID) const {
  for (const TClass* type = this; type; type = type->FParent)
    for (const TInterfaceEntry& entry : type->FInterfaces)
      if (SameGUID(entry.IID, aIID)) return &entry;
  return nullptr;
}

const TClass& TObject::ClassInfo() {
  static const TClassOf<TObject> info(L"TObject", nullptr, {});
  return info;
}

const TClass& TObject::ClassType() const { return ClassInfo(); }

void* TObject::GetInterface(const GUID& aIID) {
  const TClass::TInterfaceEntry* entry = ClassType().GetInterfaceEntry(aIID);
  return entry ? entry->GetInterface(this) : nullptr;
}

const TClass& TInterfacedObject::ClassInfo() {
  static const TClassOf<TInterfacedObject> info(L"TInterfacedObject", &TObject::ClassInfo(),
                                                {InterfaceEntry<TInterfacedObject, IInterface>()});
  return info;
}

const TClass& TInterfacedObject::ClassType() const { return ClassInfo(); }

HRESULT TInterfacedObject::QueryInterface(const GUID& aIID, void** aObj) {
  void* found = GetInterface(aIID);
  if (!found) {
    *aObj = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  *aObj = found;
  return S_OK;
}

ULONG TInterfacedObject::AddRef() { return static_cast<ULONG>(++FRefCount); }

ULONG TInterfacedObject::Release() {
  LONG count = --FRefCount;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}
