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
  // Each one leaves the list as it goes, so take them from the end.
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::RemoveComponent(TComponent* aComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), aComponent);
  if (it != FComponents.end()) FComponents.erase(it);
}
