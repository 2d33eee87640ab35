/*
 * Keeps the ownership tree of components: one built with an owner joins that owner's list, and it
 * leaves the list when it is deleted directly or when the owner, on its own way out, deletes it.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* aOwner) : FOwner(aOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(std::wstring_view aName) const {
  for (TComponent* component : FComponents)
    if (component->Name() == aName) return component;
  return nullptr;
}

void TComponent::DestroyComponents() {
  // The list is read afresh on each pass because the destructor run below may delete siblings,
  // which then take themselves out of it; an iterator held across the delete would be invalid.
  while (!FComponents.empty()) {
    TComponent* component = FComponents.back();
    FComponents.pop_back();
    component->FOwner = nullptr;  // already out of the list: it must not look for itself there
    delete component;
  }
}

void TComponent::RemoveComponent(TComponent* aComponent) {
  auto found = std::find(FComponents.begin(), FComponents.end(), aComponent);
  if (found != FComponents.end()) FComponents.erase(found);
}

const TComponentClass& TComponent::ClassInfo() {
  static const TClassOf<TComponent> info(L"TComponent", &TObject::ClassInfo(),
                                         {InterfaceEntry<TComponent, IInterface>()});
  return info;
}

const TClass& TComponent::ClassType() const { return ClassInfo(); }

HRESULT TComponent::QueryInterface(const GUID& aIID, void** aObj) {
  *aObj = GetInterface(aIID);
  return *aObj ? S_OK : E_NOINTERFACE;
}

ULONG TComponent::AddRef() { return static_cast<ULONG>(-1); }

ULONG TComponent::Release() { return static_cast<ULONG>(-1); }
