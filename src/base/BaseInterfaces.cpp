#include "BaseInterfaces.h"

#include <mutex>

TResourceString s_err_InterfaceNotImplementedByClass{L"Class %s does not implement interface %s"};
TResourceString s_err_ClassIsNotInherited{L"Class %s is nor a descendant of %s nor %s"};
TResourceString s_err_ClassIsNotSingletonDescendant{L"Class %s is not derived from %s class"};
TResourceString s_err_NoInterfaceForClass{L"No class registered for interface %s"};

namespace {

std::unique_ptr<TRegisteredInterfaces> GRegisteredInterfaces;
std::mutex GRegistryCreation;

// The descriptor as the kind that can construct a family's objects, when the
// class derives from the family's root; null otherwise. Both are asked, so a
// descriptor built by hand with a parent it cannot construct like is refused.
template <class TKind>
const TKind* KindOf(const TClass& aClass, const TClass& aRoot) {
  return aClass.InheritsFrom(aRoot) ? dynamic_cast<const TKind*>(&aClass) : nullptr;
}

const TInterfacedObject2Class* AsInterfacedObject2(const TClass& aClass) {
  return KindOf<TInterfacedObject2Class>(aClass, TInterfacedObject2::ClassInfo());
}

const TSingletonInterfacedClass* AsSingletonInterfaced(const TClass& aClass) {
  return KindOf<TSingletonInterfacedClass>(aClass, TSingletonInterfaced::ClassInfo());
}

const TComponentClass* AsComponent(const TClass& aClass) {
  return KindOf<TComponentClass>(aClass, TComponent::ClassInfo());
}

EClassIsNotInherited NotInherited(const TClass& aClass) {
  return EClassIsNotInherited(
      Format(s_err_ClassIsNotInherited.c_str(), {aClass.ClassName(), L"TInterfacedObject2", L"TComponent"}));
}

}  // namespace

const TInterfacedObject2Class& TInterfacedObject2::ClassInfo() {
  static const TClassOf<TInterfacedObject2> info(L"TInterfacedObject2", &TInterfacedObject::ClassInfo(), {});
  return info;
}

const TClass& TInterfacedObject2::ClassType() const { return ClassInfo(); }

const TInterfacedObject2Class& TInterfacedObject3::ClassInfo() {
  static const TClassOf<TInterfacedObject3> info(L"TInterfacedObject3", &TInterfacedObject2::ClassInfo(),
                                                 {InterfaceEntry<TInterfacedObject3, IInterfaceObjected>()});
  return info;
}

const TClass& TInterfacedObject3::ClassType() const { return ClassInfo(); }

const TSingletonInterfacedClass& TSingletonInterfaced::ClassInfo() {
  static const TClassOf<TSingletonInterfaced> info(L"TSingletonInterfaced", &TInterfacedObject3::ClassInfo(),
                                                   {InterfaceEntry<TSingletonInterfaced, ISingletonInterface>()});
  return info;
}

const TClass& TSingletonInterfaced::ClassType() const { return ClassInfo(); }

TInterfaceRef<IInterface> TSingletonInterfaced::Singleton() { throw EAbstractError(SAbstractError.str()); }

TClassInterfacePair* TClassInterfacePairs::Find(const GUID& AInterface) const {
  for (const auto& pair : FItems)
    if (IsEqualGUID(pair->InterfaceID(), AInterface)) return pair.get();
  return nullptr;
}

void TClassInterfacePairs::Add(const GUID& AInterface, const TClass& AClass) {
  if (TClassInterfacePair* pair = Find(AInterface))
    pair->SetClassRef(AClass);
  else
    FItems.push_back(std::make_unique<TClassInterfacePair>(AInterface, AClass));
}

TRegisteredInterfaces::TRegisteredInterfaces() : FComponentOwner(std::make_unique<TComponent>(nullptr)) {}

TRegisteredInterfaces::~TRegisteredInterfaces() {
  // The field is empty before the components go, so nothing they do on their
  // way out can reach a half-freed owner through the registry.
  std::unique_ptr<TComponent> owner = std::move(FComponentOwner);
  owner.reset();
}

TRegisteredInterfaces& TRegisteredInterfaces::Default() {
  std::lock_guard<std::mutex> guard(GRegistryCreation);
  if (!GRegisteredInterfaces) GRegisteredInterfaces = std::make_unique<TRegisteredInterfaces>();
  return *GRegisteredInterfaces;
}

void TRegisteredInterfaces::Register(const GUID& AInterface, const TClass& AClass) {
  if (!AClass.DeclaresInterface(AInterface))
    throw EInterfaceNotImplementedByClass(
        Format(s_err_InterfaceNotImplementedByClass.c_str(), {AClass.ClassName(), GUIDToString(AInterface)}));
  if (!AsInterfacedObject2(AClass) && !AsComponent(AClass)) throw NotInherited(AClass);
  if (AClass.DeclaresInterface(ISingletonInterface::IID) && !AsSingletonInterfaced(AClass))
    throw EClassIsNotInherited(
        Format(s_err_ClassIsNotSingletonDescendant.c_str(), {AClass.ClassName(), L"TSingletonInterfaced"}));
  Add(AInterface, AClass);
}

TInterfaceRef<IInterface> TRegisteredInterfaces::GetInterfaceImplementer(const GUID& AInterface) {
  const TClassInterfacePair* pair = Find(AInterface);
  if (!pair)
    throw ENoInterfaceForClass(Format(s_err_NoInterfaceForClass.c_str(), {GUIDToString(AInterface)}));
  const TClass& type = pair->ClassRef();
  // Add is public and does not check, so a class that slipped past Register
  // is refused here rather than constructed as something it is not.
  if (type.DeclaresInterface(ISingletonInterface::IID)) {
    const TSingletonInterfacedClass* singleton = AsSingletonInterfaced(type);
    if (!singleton)
      throw EClassIsNotInherited(
          Format(s_err_ClassIsNotSingletonDescendant.c_str(), {type.ClassName(), L"TSingletonInterfaced"}));
    return singleton->Singleton();
  }
  if (const TComponentClass* component = AsComponent(type))
    return TInterfaceRef<IInterface>(component->Create(FComponentOwner.get()));
  if (const TInterfacedObject2Class* interfaced = AsInterfacedObject2(type))
    return TInterfaceRef<IInterface>(interfaced->Create());
  throw NotInherited(type);
}

void BaseInterfaces_Initialization() {
  REGISTER_RESOURCE_STRINGS(s_err_InterfaceNotImplementedByClass, s_err_ClassIsNotInherited,
                            s_err_ClassIsNotSingletonDescendant, s_err_NoInterfaceForClass);
  GRegisteredInterfaces.reset();
}

void BaseInterfaces_Finalization() {
  // The global is empty before the registry goes, so nothing freed with it
  // can reach a half-freed registry through Default.
  std::unique_ptr<TRegisteredInterfaces> registry = std::move(GRegisteredInterfaces);
  registry.reset();
}
