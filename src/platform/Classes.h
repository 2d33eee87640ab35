// The owner-managed component: a component belongs to the owner it was created
// with and is freed with it. Its interfaces are not reference-counted, since
// the owner, not the references, ends its life.
#pragma once

#include <vector>

#include "Objects.h"

class TComponentClass;

class TComponent : public TObject, public virtual IInterface {
public:
  using TMetaClass = TComponentClass;

  // Joins aOwner's components when there is one.
  explicit TComponent(TComponent* aOwner);
  // Frees every component it owns, last created first, then leaves its owner.
  ~TComponent() override;

  static const TComponentClass& ClassInfo();
  const TClass& ClassType() const override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int aIndex) const { return FComponents.at(static_cast<size_t>(aIndex)); }

  HRESULT QueryInterface(const GUID& aIID, void** aObj) override;
  ULONG AddRef() override;   // counts nothing
  ULONG Release() override;  // counts nothing, frees nothing

private:
  void RemoveComponent(TComponent* aComponent);

  TComponent* FOwner;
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
