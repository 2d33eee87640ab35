// The platform's object model: a root class whose run-time descriptor says what
// the class is called, what it derives from and which interfaces it declares;
// interfaces with identifiers; the reference-counted object; and a reference
// type that counts, so that no code calls AddRef or Release by hand.
//
// Interfaces are abstract structs that derive virtually from IInterface and
// carry their identifier as `static constexpr GUID IID`. The virtual base
// leaves one IInterface in every object, so the reference-counted object's
// three operations serve every interface the object adds, and a class that
// forgets the "virtual" stays abstract and does not compile.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ResourceStrings.h"
#include "SysUtils.h"

namespace objects_detail {
// Raising inside a constant evaluation stops the compilation: a malformed
// identifier is a build error, never a wrong identifier at run time.
constexpr unsigned HexDigit(char aChar) {
  if (aChar >= '0' && aChar <= '9') return static_cast<unsigned>(aChar - '0');
  if (aChar >= 'A' && aChar <= 'F') return static_cast<unsigned>(aChar - 'A' + 10);
  if (aChar >= 'a' && aChar <= 'f') return static_cast<unsigned>(aChar - 'a' + 10);
  throw "an interface identifier holds a character that is not a hexadecimal digit";
}
constexpr uint32_t Hex(const char* aText, int aDigits) {
  uint32_t value = 0;
  for (int i = 0; i < aDigits; ++i) value = value * 16 + HexDigit(aText[i]);
  return value;
}
}  // namespace objects_detail

// An identifier written in its registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
consteval GUID GUIDFromText(const char (&aText)[39]) {
  if (aText[0] != '{' || aText[9] != '-' || aText[14] != '-' || aText[19] != '-' || aText[24] != '-' ||
      aText[37] != '}')
    throw "an interface identifier is not in its registry form";
  GUID result{};
  result.Data1 = objects_detail::Hex(aText + 1, 8);
  result.Data2 = static_cast<unsigned short>(objects_detail::Hex(aText + 10, 4));
  result.Data3 = static_cast<unsigned short>(objects_detail::Hex(aText + 15, 4));
  const int byteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) result.Data4[i] = static_cast<unsigned char>(objects_detail::Hex(aText + byteAt[i], 2));
  return result;
}

// The registry form of an identifier: upper-case hexadecimal in braces, 8-4-4-4-12.
std::wstring GUIDToString(const GUID& aGUID);

// The base interface: ask for another interface, add a reference, drop one.
struct IInterface {
  static constexpr GUID IID = GUIDFromText("{00000000-0000-0000-C000-000000000046}");
  // On success *aObj is a counted reference to the interface aIID and the
  // result is S_OK; otherwise *aObj is null and the result E_NOINTERFACE.
  virtual HRESULT QueryInterface(const GUID& aIID, void** aObj) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IInterface() = default;  // an object ends through Release, never through an interface
};

// A counted reference to an interface: copies add a reference, destruction drops it.
template <class T>
class TInterfaceRef {
public:
  TInterfaceRef() noexcept = default;
  TInterfaceRef(std::nullptr_t) noexcept {}
  // A reference of its own to aInterface.
  explicit TInterfaceRef(T* aInterface) noexcept : FInterface(aInterface) {
    if (FInterface) FInterface->AddRef();
  }
  // Takes over a reference that was counted already (what QueryInterface gives).
  static TInterfaceRef Adopt(T* aInterface) noexcept {
    TInterfaceRef result;
    result.FInterface = aInterface;
    return result;
  }
  TInterfaceRef(const TInterfaceRef& aOther) noexcept : TInterfaceRef(aOther.FInterface) {}
  TInterfaceRef(TInterfaceRef&& aOther) noexcept : FInterface(aOther.Detach()) {}
  // A reference to an interface that extends T is a reference to T as well.
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
  TInterfaceRef(const TInterfaceRef<U>& aOther) noexcept : TInterfaceRef(static_cast<T*>(aOther.Get())) {}
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
  TInterfaceRef(TInterfaceRef<U>&& aOther) noexcept : FInterface(aOther.Detach()) {}
  // Copy and swap: the old reference is dropped only after the new one is in place.
  TInterfaceRef& operator=(TInterfaceRef aOther) noexcept {
    std::swap(FInterface, aOther.FInterface);
    return *this;
  }
  ~TInterfaceRef() { Reset(); }

  // Drops the reference; the field is empty before the object may go.
  void Reset() noexcept {
    if (T* old = std::exchange(FInterface, nullptr)) old->Release();
  }
  // Hands the counted reference to the caller.
  T* Detach() noexcept { return std::exchange(FInterface, nullptr); }
  T* Get() const noexcept { return FInterface; }
  T* operator->() const noexcept { return FInterface; }
  explicit operator bool() const noexcept { return FInterface != nullptr; }
  friend bool operator==(const TInterfaceRef& a, const TInterfaceRef& b) noexcept {
    return a.FInterface == b.FInterface;
  }

private:
  T* FInterface = nullptr;
};

// The interface T of what aSource refers to, or an empty reference when the
// object does not support T (or aSource is empty).
template <class T, class U>
TInterfaceRef<T> Supports(const TInterfaceRef<U>& aSource) {
  void* found = nullptr;
  if (aSource && aSource->QueryInterface(T::IID, &found) == S_OK && found)
    return TInterfaceRef<T>::Adopt(static_cast<T*>(found));
  return {};
}

// The platform's interface-cast error: an object asked for an interface it
// does not support.
class EIntfCastError : public Exception {
public:
  using Exception::Exception;
};

// The platform's abstract-method error: a class-level operation called on a
// class that does not provide it.
class EAbstractError : public Exception {
public:
  using Exception::Exception;
};

extern TResourceString SIntfCastError;  // "Interface not supported"
extern TResourceString SAbstractError;  // "Abstract Error"

// The interface T of what aSource refers to; raises EIntfCastError when the
// object does not support it. An empty source gives an empty reference.
template <class T, class U>
TInterfaceRef<T> InterfaceCast(const TInterfaceRef<U>& aSource) {
  if (!aSource) return {};
  TInterfaceRef<T> result = Supports<T>(aSource);
  if (!result) throw EIntfCastError(SIntfCastError.str());
  return result;
}

class TObject;

// A class reference: the run-time descriptor of one class. It names the class,
// knows its parent and the interfaces the class declares, each with the cast
// that gives it from an object of the class. Kinds of descriptor that can also
// construct (a virtual constructor) derive from it, one per family of classes.
class TClass {
public:
  using TInterfaceGetter = void* (*)(TObject* aObject);
  struct TInterfaceEntry {
    GUID IID;
    TInterfaceGetter GetInterface;  // the uncounted interface of an object of the class
  };

  TClass(std::wstring_view aClassName, const TClass* aParent, std::initializer_list<TInterfaceEntry> aInterfaces);
  virtual ~TClass() = default;
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  const std::wstring& ClassName() const { return FClassName; }
  const TClass* ClassParent() const { return FParent; }
  // Whether this class is aClass or derives from it.
  bool InheritsFrom(const TClass& aClass) const;
  // The entry of aIID in this class or in the nearest ancestor that declares it; null when none does.
  const TInterfaceEntry* GetInterfaceEntry(const GUID& aIID) const;
  bool DeclaresInterface(const GUID& aIID) const { return GetInterfaceEntry(aIID) != nullptr; }

private:
  std::wstring FClassName;
  const TClass* FParent;
  std::vector<TInterfaceEntry> FInterfaces;
};

// The entry by which class T declares interface I.
template <class T, class I>
TClass::TInterfaceEntry InterfaceEntry() {
  static_assert(std::is_base_of_v<I, T>, "a class declares only interfaces it derives from");
  return {I::IID, [](TObject* aObject) -> void* { return static_cast<I*>(static_cast<T*>(aObject)); }};
}

// The descriptor of class T, of the kind that T's family names as TMetaClass
// (a family that can construct gives its kind a virtual constructor; each
// kind has a specialization here or beside the family's root class).
template <class T, class TKind = typename T::TMetaClass>
class TClassOf;

template <class T>
class TClassOf<T, TClass> final : public TClass {
public:
  using TClass::TClass;
};

// The root class. Every class with a descriptor gives it as ClassInfo() and
// overrides ClassType() to return it, so an object always knows its own class.
class TObject {
public:
  using TMetaClass = TClass;

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClass& ClassInfo();
  virtual const TClass& ClassType() const;
  // The class's name; the form classes of the GUI layer answer their own.
  virtual std::wstring ClassName() const { return ClassType().ClassName(); }
  // The interface aIID as the object's class declares it, not counted; null when it does not.
  void* GetInterface(const GUID& aIID);
};

// The reference-counted object: it starts with no references and deletes
// itself when the last one is dropped. A constructor must not hand out `this`
// as a counted reference, since dropping it would end the object at once.
class TInterfacedObject : public TObject, public virtual IInterface {
public:
  static const TClass& ClassInfo();
  const TClass& ClassType() const override;

  HRESULT QueryInterface(const GUID& aIID, void** aObj) override;
  ULONG AddRef() override;
  ULONG Release() override;
  LONG RefCount() const { return FRefCount.load(); }

private:
  std::atomic<LONG> FRefCount{0};
};
