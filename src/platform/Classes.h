// Components: objects owned by another component that frees them, with a name,
// and the text properties that translation reads and writes. Their interfaces
// are not reference-counted: the owner, not the references, ends their life.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Objects.h"

class TComponentClass;

using TNotifyEvent = std::function<void(TObject* aSender)>;

// One text property of a component, read and set by its name.
struct TTextProperty {
  std::wstring Name;  // "Caption"
  std::function<std::wstring()> Get;
  std::function<void(const std::wstring&)> Set;
};

class TComponent : public TObject, public virtual IInterface {
public:
  using TMetaClass = TComponentClass;

  // aOwner (may be null) takes the new component and frees it with itself.
  explicit TComponent(TComponent* aOwner);
  // Frees every component it owns, last created first, then leaves its owner.
  ~TComponent() override;

  static const TComponentClass& ClassInfo();
  const TClass& ClassType() const override;

  const std::wstring& Name() const { return FName; }
  void SetName(const std::wstring& aName) { FName = aName; }
  TComponent* Owner() const { return FOwner; }
  // The owned components, in the order they were created.
  const std::vector<TComponent*>& Components() const { return FComponents; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int aIndex) const { return FComponents.at(static_cast<size_t>(aIndex)); }
  // The first owned component named aName (compared exactly), or null.
  TComponent* FindComponent(std::wstring_view aName) const;

  // The component's text properties, for translation and for the extractor.
  virtual std::vector<TTextProperty> TextProperties() { return {}; }

  // Frees every owned component, the last created first.
  void DestroyComponents();

  HRESULT QueryInterface(const GUID& aIID, void** aObj) override;
  ULONG AddRef() override;   // counts nothing
  ULONG Release() override;  // counts nothing, frees nothing

private:
  void RemoveComponent(TComponent* aComponent);

  TComponent* FOwner;
  std::wstring FName;
  std::vector<TComponent*> FComponents;
};

// The descriptor kind of the component family: it constructs through the
// family's virtual constructor, which takes the owner.
class TComponentClass : public TClass {
public:
  using TClass::TClass;
  virtual TComponent* Create(TComponent* aOwner) const = 0;
};

template <class T>
class TClassOf<T, TComponentClass> final : public TComponentClass {
public:
  using TComponentClass::TComponentClass;
  TComponent* Create(TComponent* aOwner) const override { return new T(aOwner); }
};
