/*
 * Answers questions of ancestry and interfaces by walking descriptors from a class up to its root,
 * and counts references. GetInterface starts from the virtual ClassType(), so the object's actual
 * class is searched first, and the entry's cast yields the pointer. QueryInterface adds the
 * counted reference that a later Release must balance.
 */
#include "Objects.h"

#include <objbase.h>

#include "OleLibraries.h"

TResourceString SIntfCastError{L"Interface not supported"};
TResourceString SAbstractError{L"Abstract Error"};

std::wstring GUIDToString(const GUID& aGUID) {
  wchar_t text[39];  // "{" 8-4-4-4-12 "}" and the terminating zero
  const int length = Ole::StringFromGUID2(aGUID, text, 39);
  // The returned length counts the terminating zero, so 39 becomes 38 characters; 0 means failure
  // and gives an empty string.
  return std::wstring(text, length > 0 ? length - 1 : 0);
}

TClass::TClass(std::wstring_view aClassName, const TClass* aParent, std::initializer_list<TInterfaceEntry> aInterfaces)
    : FClassName(aClassName), FParent(aParent), FInterfaces(aInterfaces) {}

// Descriptors are compared by address, never by name, so a class must have a single descriptor.
bool TClass::InheritsFrom(const TClass& aClass) const {
  for (const TClass* type = this; type; type = type->FParent)
    if (type == &aClass) return true;
  return false;
}

const TClass::TInterfaceEntry* TClass::GetInterfaceEntry(const GUID& aIID) const {
  for (const TClass* type = this; type; type = type->FParent)
    for (const TInterfaceEntry& entry : type->FInterfaces)
      if (IsEqualGUID(entry.IID, aIID)) return &entry;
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
  // The new count is kept in a local because FRefCount is gone after the delete; the atomic
  // decrement lets just one caller see 0.
  LONG count = --FRefCount;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}
