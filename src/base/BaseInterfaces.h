// The interface registry: services registered and obtained by interface
// identifier, and the base classes their implementers derive from.
//
// A unit registers the class that implements an interface during start-up;
// code that needs the service asks the registry for the interface and never
// names the class. The registry decides how the implementer comes to be:
//   - a class that declares ISingletonInterface gives its one shared object;
//   - a component is created with the registry's component owner and lives
//     until the registry goes (every lookup makes another one);
//   - any other class gives a fresh reference-counted object per lookup.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "Objects.h"
#include "ResourceStrings.h"
#include "uErrors.h"

// The object behind an interface.
struct IInterfaceObjected : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{15F3C659-98DB-45C3-8840-5B41CAD989CE}");
  virtual TObject* GetImplementingObject() = 0;
};

// Marks a class whose lookups all share one object.
struct ISingletonInterface : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{1E51D160-B7FA-4672-B3E3-23D23BDA8B10}");
};

class TInterfacedObject2Class;
class TSingletonInterfacedClass;

// A reference-counted object the registry can construct through its class
// reference: its constructor without arguments is the family's virtual
// constructor (TInterfacedObject2Class::Create).
class TInterfacedObject2 : public TInterfacedObject {
public:
  using TMetaClass = TInterfacedObject2Class;

  TInterfacedObject2() = default;

  static const TInterfacedObject2Class& ClassInfo();
  const TClass& ClassType() const override;
};

class TInterfacedObject2Class : public TClass {
public:
  using TClass::TClass;
  // Constructs an object of the class with no references yet.
  virtual TInterfacedObject2* Create() const = 0;
};

template <class T>
class TClassOf<T, TInterfacedObject2Class> final : public TInterfacedObject2Class {
public:
  using TInterfacedObject2Class::TInterfacedObject2Class;
  TInterfacedObject2* Create() const override { return new T(); }
};

class TInterfacedObject3 : public TInterfacedObject2, public IInterfaceObjected {
public:
  static const TInterfacedObject2Class& ClassInfo();
  const TClass& ClassType() const override;

  TObject* GetImplementingObject() override { return this; }
};

// The base of classes with one shared object. A descendant provides its own
// static Singleton(); this one is abstract and raises EAbstractError.
class TSingletonInterfaced : public TInterfacedObject3, public ISingletonInterface {
public:
  using TMetaClass = TSingletonInterfacedClass;

  static const TSingletonInterfacedClass& ClassInfo();
  const TClass& ClassType() const override;

  static TInterfaceRef<IInterface> Singleton();
};

class TSingletonInterfacedClass : public TInterfacedObject2Class {
public:
  using TInterfacedObject2Class::TInterfacedObject2Class;
  // The class's one shared object, as a counted reference.
  virtual TInterfaceRef<IInterface> Singleton() const = 0;
};

template <class T>
class TClassOf<T, TSingletonInterfacedClass> final : public TSingletonInterfacedClass {
public:
  using TSingletonInterfacedClass::TSingletonInterfacedClass;
  TInterfacedObject2* Create() const override { return new T(); }
  TInterfaceRef<IInterface> Singleton() const override { return T::Singleton(); }
};

// One registration: an interface identifier and the class that implements it.
class TClassInterfacePair {
public:
  TClassInterfacePair(const GUID& AInterface, const TClass& AClass) : FGUID(AInterface), FClass(&AClass) {}
  const GUID& InterfaceID() const { return FGUID; }
  const TClass& ClassRef() const { return *FClass; }
  void SetClassRef(const TClass& AClass) { FClass = &AClass; }

private:
  GUID FGUID;
  const TClass* FClass;
};

// An ordered list of registrations that owns them.
class TCustomClassInterfacePairs {
public:
  TCustomClassInterfacePairs() = default;
  virtual ~TCustomClassInterfacePairs() = default;
  TCustomClassInterfacePairs(const TCustomClassInterfacePairs&) = delete;
  TCustomClassInterfacePairs& operator=(const TCustomClassInterfacePairs&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  const TClassInterfacePair& Items(int aIndex) const { return *FItems.at(static_cast<size_t>(aIndex)); }

protected:
  std::vector<std::unique_ptr<TClassInterfacePair>> FItems;
};

class TClassInterfacePairs : public TCustomClassInterfacePairs {
public:
  // The first registration of AInterface (all 16 bytes compared); null when there is none.
  TClassInterfacePair* Find(const GUID& AInterface) const;
  // A later registration of the same identifier replaces the class in place.
  void Add(const GUID& AInterface, const TClass& AClass);
};

class TRegisteredInterfaces : public TClassInterfacePairs {
public:
  TRegisteredInterfaces();
  // Frees every component the lookups created, then the registrations.
  ~TRegisteredInterfaces() override;

  // The process-wide registry, created empty on the first call.
  static TRegisteredInterfaces& Default();

  // Checks that AClass can serve AInterface, then adds or replaces the
  // registration. A failed check leaves the registry as it was.
  void Register(const GUID& AInterface, const TClass& AClass);
  // An implementer of AInterface as a base-interface reference; the caller
  // converts it (InterfaceCast) to the interface it asked for.
  TInterfaceRef<IInterface> GetInterfaceImplementer(const GUID& AInterface);

  // The owner of every component the lookups created.
  TComponent& ComponentOwner() const { return *FComponentOwner; }

private:
  std::unique_ptr<TComponent> FComponentOwner;
};

class ERegisteredInterfacesError : public EBaseException {
public:
  explicit ERegisteredInterfacesError(std::wstring aMessage) : EBaseException(std::move(aMessage)) {}
};

class ENoInterfaceForClass : public ERegisteredInterfacesError {
public:
  using ERegisteredInterfacesError::ERegisteredInterfacesError;
};

class EInterfaceNotImplementedByClass : public ERegisteredInterfacesError {
public:
  using ERegisteredInterfacesError::ERegisteredInterfacesError;
};

class EClassIsNotInherited : public ERegisteredInterfacesError {
public:
  using ERegisteredInterfacesError::ERegisteredInterfacesError;
};

extern TResourceString s_err_InterfaceNotImplementedByClass;  // "Class %s does not implement interface %s"
extern TResourceString s_err_ClassIsNotInherited;              // "Class %s is nor a descendant of %s nor %s"
extern TResourceString s_err_ClassIsNotSingletonDescendant;    // "Class %s is not derived from %s class"
extern TResourceString s_err_NoInterfaceForClass;              // "No class registered for interface %s"

void BaseInterfaces_Initialization();
void BaseInterfaces_Finalization();
