/*
 * Exercises the interface registry with small service classes, each standing for one way an
 * implementer is created or refused. Every class that serves ITestService answers with its own
 * number, so the answer tells which class a lookup reached, and the life counters show when
 * objects come and go. The registry tests build a registry of their own, except the last, which
 * reads the default one and needs start-up to have filled it. Counters and the shared service's
 * object are static, so a test that uses them must reset them itself.
 */
#include <gtest/gtest.h>

#include "BaseFoldersIntf.h"
#include "BaseInterfaces.h"
#include "BaseLoggerIntf.h"
#include "LifeCount_test.h"

namespace {

struct ITestService : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{3C1D2B7A-0E4F-4A61-9B8C-5D7E6F801234}");
  virtual int Answer() = 0;
};

// Has no methods of its own: the tests need only a second identifier, distinct from that of
// ITestService.
struct IOtherService : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{9A8B7C6D-5E4F-4321-8FED-CBA987654321}");
};

class TFirstService : public TInterfacedObject2, public ITestService, public TCounted<TFirstService> {
public:
  static const TInterfacedObject2Class& ClassInfo() {
    // The descriptor is a static local because the registry keeps a pointer to it, not a copy. Its
    // one lasting address also lets the tests compare descriptors by address.
    static const TClassOf<TFirstService> info(L"TFirstService", &TInterfacedObject2::ClassInfo(),
                                              {InterfaceEntry<TFirstService, ITestService>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
  int Answer() override { return 1; }
};

class TSecondService : public TInterfacedObject2, public ITestService {
public:
  static const TInterfacedObject2Class& ClassInfo() {
    static const TClassOf<TSecondService> info(L"TSecondService", &TInterfacedObject2::ClassInfo(),
                                               {InterfaceEntry<TSecondService, ITestService>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
  int Answer() override { return 2; }
};

// Offers only IOtherService: what a lookup of ITestService meets when an
// unchecked Add put it there.
class TOtherOnly : public TInterfacedObject2, public IOtherService, public TCounted<TOtherOnly> {
public:
  static const TInterfacedObject2Class& ClassInfo() {
    static const TClassOf<TOtherOnly> info(L"TOtherOnly", &TInterfacedObject2::ClassInfo(),
                                           {InterfaceEntry<TOtherOnly, IOtherService>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
};

class TServiceComponent : public TComponent, public ITestService, public TCounted<TServiceComponent> {
public:
  // The registry passes its component owner here, which ties the object's life to the registry and
  // not to the references handed out.
  explicit TServiceComponent(TComponent* aOwner) : TComponent(aOwner) {}
  static const TComponentClass& ClassInfo() {
    static const TClassOf<TServiceComponent> info(L"TServiceComponent", &TComponent::ClassInfo(),
                                                  {InterfaceEntry<TServiceComponent, ITestService>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
  int Answer() override { return 3; }
};

class TSharedService : public TSingletonInterfaced, public ITestService, public TCounted<TSharedService> {
public:
  static const TSingletonInterfacedClass& ClassInfo() {
    // ISingletonInterface is not listed because the parent's descriptor already declares it. The
    // registry takes the shared-object path only if DeclaresInterface finds it through the parent.
    static const TClassOf<TSharedService> info(L"TSharedService", &TSingletonInterfaced::ClassInfo(),
                                               {InterfaceEntry<TSharedService, ITestService>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
  // Hides the abstract version of the base, and the class descriptor calls it for each lookup. The
  // first call creates the object, which starts with no references, and Instance takes the first
  // one. Later calls return the same object until a test resets Instance, after which the next
  // call would create another.
  static TInterfaceRef<IInterface> Singleton() {
    if (!Instance) Instance = TInterfaceRef<IInterface>(ClassInfo().Create());
    return Instance;
  }
  // This reference keeps the count above zero between lookups, so the object outlives both its
  // callers and the registry.
  static inline TInterfaceRef<IInterface> Instance;
  int Answer() override { return 4; }
};

// A singleton class that never says what its one object is.
class TSingletonWithoutInstance : public TSingletonInterfaced, public ITestService {
public:
  static const TSingletonInterfacedClass& ClassInfo() {
    // With no Singleton of its own, the class gives its descriptor the inherited one, which raises
    // EAbstractError.
    static const TClassOf<TSingletonWithoutInstance> info(L"TSingletonWithoutInstance",
                                                          &TSingletonInterfaced::ClassInfo(),
                                                          {InterfaceEntry<TSingletonWithoutInstance, ITestService>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
  int Answer() override { return 5; }
};

// Declares the interface but is neither kind of class the registry constructs.
class TPlainService : public TObject, public ITestService {
public:
  static const TClass& ClassInfo() {
    static const TClassOf<TPlainService> info(L"TPlainService", &TObject::ClassInfo(),
                                              {InterfaceEntry<TPlainService, ITestService>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
  // TObject brings no reference counting, so the three base-interface methods have to be written
  // here for the class to be constructible.
  HRESULT QueryInterface(const GUID&, void** aObj) override {
    *aObj = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constant: a reference neither owns this object nor frees it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  int Answer() override { return 6; }
};

// Claims to be a singleton without deriving from the singleton base.
class TFalseSingleton : public TInterfacedObject2, public ITestService, public ISingletonInterface {
public:
  static const TInterfacedObject2Class& ClassInfo() {
    // Both interfaces are listed and the parent is an accepted family, so the first two checks in
    // Register pass and only the singleton check can refuse the class.
    static const TClassOf<TFalseSingleton> info(
        L"TFalseSingleton", &TInterfacedObject2::ClassInfo(),
        {InterfaceEntry<TFalseSingleton, ITestService>(), InterfaceEntry<TFalseSingleton, ISingletonInterface>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
  int Answer() override { return 7; }
};

int AnswerOf(const TInterfaceRef<IInterface>& aImplementer) {
  return InterfaceCast<ITestService>(aImplementer)->Answer();
}

TEST(InterfaceIdentifier, ReadsAndWritesTheRegistryForm) {
  // The mixed-case text shows that reading accepts both cases while writing gives upper case. The
  // first three groups are read as numbers, and the last two fill Data4 in text order, from 0xAB
  // to 0xB2.
  constexpr GUID id = GUIDFromText("{0118b5a2-2E13-4526-ABC7-6398BC7801B2}");
  EXPECT_EQ(id.Data1, 0x0118B5A2u);
  EXPECT_EQ(id.Data2, 0x2E13);
  EXPECT_EQ(id.Data3, 0x4526);
  EXPECT_EQ(id.Data4[0], 0xAB);
  EXPECT_EQ(id.Data4[7], 0xB2);
  EXPECT_EQ(GUIDToString(id), L"{0118B5A2-2E13-4526-ABC7-6398BC7801B2}");
  // Leading zeros must survive, as each group is written at its full width.
  EXPECT_EQ(GUIDToString(IInterface::IID), L"{00000000-0000-0000-C000-000000000046}");
}

TEST(RegisteredInterfaces, ALaterRegistrationReplacesTheClassInPlace) {
  TRegisteredInterfaces registry;
  registry.Register(IOtherService::IID, TOtherOnly::ClassInfo());
  registry.Register(ITestService::IID, TFirstService::ClassInfo());
  EXPECT_EQ(AnswerOf(registry.GetInterfaceImplementer(ITestService::IID)), 1);

  registry.Register(ITestService::IID, TSecondService::ClassInfo());
  // Had the second registration been appended, the count would be 3, and Find, which returns the
  // first match, would still lead to the class that answers 1.
  ASSERT_EQ(registry.Count(), 2);
  EXPECT_TRUE(IsEqualGUID(registry.Items(1).InterfaceID(), ITestService::IID));
  EXPECT_EQ(&registry.Items(1).ClassRef(), &TSecondService::ClassInfo());
  EXPECT_EQ(AnswerOf(registry.GetInterfaceImplementer(ITestService::IID)), 2);
}

TEST(RegisteredInterfaces, AnUnknownIdentifierRaisesWithItsRegistryForm) {
  TRegisteredInterfaces registry;
  registry.Register(ITestService::IID, TFirstService::ClassInfo());
  try {
    registry.GetInterfaceImplementer(IOtherService::IID);
    FAIL() << "no error";
  } catch (const ENoInterfaceForClass& e) {
    EXPECT_EQ(e.Message(), L"No class registered for interface {9A8B7C6D-5E4F-4321-8FED-CBA987654321}");
    EXPECT_EQ(e.ErrorCode(), 0);
  }
}

TEST(RegisteredInterfaces, RegisterRefusesClassesThatCannotServe) {
  struct TCase {
    const TClass* Class;
    const wchar_t* Message;
  };
  // Each case fails a different check, in the order Register makes them: the interface is not
  // declared, the class belongs to neither family, the singleton claim has no singleton base.
  const TCase cases[] = {
      {&TOtherOnly::ClassInfo(),
       L"Class TOtherOnly does not implement interface {3C1D2B7A-0E4F-4A61-9B8C-5D7E6F801234}"},
      {&TPlainService::ClassInfo(), L"Class TPlainService is nor a descendant of TInterfacedObject2 nor TComponent"},
      {&TFalseSingleton::ClassInfo(), L"Class TFalseSingleton is not derived from TSingletonInterfaced class"},
  };
  TRegisteredInterfaces registry;
  // A good registration comes first, so that a refused class that still replaced it would show
  // below.
  registry.Register(ITestService::IID, TFirstService::ClassInfo());
  for (const TCase& c : cases) {
    try {
      registry.Register(ITestService::IID, *c.Class);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << ToNarrow(c.Class->ClassName());
    } catch (const ERegisteredInterfacesError& e) {
      EXPECT_EQ(e.Message(), c.Message);
      // The first case alone fails on the interface; the other two raise the inheritance error.
      // The catch takes their common base, so the casts below tell the two apart.
      bool inheritance = c.Class != &TOtherOnly::ClassInfo();
      EXPECT_EQ(dynamic_cast<const EClassIsNotInherited*>(&e) != nullptr, inheritance);
      EXPECT_EQ(dynamic_cast<const EInterfaceNotImplementedByClass*>(&e) != nullptr, !inheritance);
    }
    // A refused class leaves the registration as it was.
    ASSERT_EQ(registry.Count(), 1);
    EXPECT_EQ(&registry.Items(0).ClassRef(), &TFirstService::ClassInfo());
  }
}

TEST(RegisteredInterfaces, EachCreationPathKeepsItsLifetime) {
  // The counters are static and keep what earlier tests added, so they start again from zero here.
  TFirstService::Life.Reset();
  TServiceComponent::Life.Reset();
  TSharedService::Life.Reset();
  {
    TRegisteredInterfaces registry;
    registry.Register(ITestService::IID, TFirstService::ClassInfo());
    {
      TInterfaceRef<IInterface> first = registry.GetInterfaceImplementer(ITestService::IID);
      TInterfaceRef<IInterface> second = registry.GetInterfaceImplementer(ITestService::IID);
      EXPECT_FALSE(first == second);
      // Both references are still held, so two separate objects must be alive at once.
      EXPECT_EQ(TFirstService::Life.Alive(), 2);
    }
    EXPECT_EQ(TFirstService::Life.Created, 2);
    EXPECT_EQ(TFirstService::Life.Alive(), 0);  // the last reference ended each

    registry.Register(ITestService::IID, TSharedService::ClassInfo());
    // Both temporary references live until the comparison ends, so equality means one object and
    // not memory used twice.
    EXPECT_TRUE(registry.GetInterfaceImplementer(ITestService::IID) ==
                registry.GetInterfaceImplementer(ITestService::IID));
    EXPECT_EQ(AnswerOf(registry.GetInterfaceImplementer(ITestService::IID)), 4);
    EXPECT_EQ(TSharedService::Life.Created, 1);

    registry.Register(ITestService::IID, TServiceComponent::ClassInfo());
    {
      TInterfaceRef<IInterface> first = registry.GetInterfaceImplementer(ITestService::IID);
      TInterfaceRef<IInterface> second = registry.GetInterfaceImplementer(ITestService::IID);
      EXPECT_FALSE(first == second);
      EXPECT_EQ(AnswerOf(first), 3);
    }
    // References do not count for components: the owner keeps them.
    EXPECT_EQ(TServiceComponent::Life.Alive(), 2);
    // The references went with the inner block, yet the owner still lists both components. Only
    // the registry's destructor, at the end of the next block, frees them.
    EXPECT_EQ(registry.ComponentOwner().ComponentCount(), 2);
  }
  EXPECT_EQ(TServiceComponent::Life.Created, 2);
  EXPECT_EQ(TServiceComponent::Life.Alive(), 0);
  // The shared object has outlived the registry through this static reference; dropping it frees
  // the object and leaves nothing for later tests.
  TSharedService::Instance.Reset();
  EXPECT_EQ(TSharedService::Life.Alive(), 0);
}

TEST(RegisteredInterfaces, AFailedConversionRaisesTheCastErrorAndLeaksNothing) {
  TOtherOnly::Life.Reset();
  TRegisteredInterfaces registry;
  registry.Add(ITestService::IID, TOtherOnly::ClassInfo());  // unchecked, as a careless replacement would be
  try {
    // The lookup checks the class's family but not whether it declares the identifier, so a
    // TOtherOnly is created and only the cast refuses it. The temporary reference is its sole
    // holder, and unwinding releases it, hence one created and none alive below.
    InterfaceCast<ITestService>(registry.GetInterfaceImplementer(ITestService::IID));
    FAIL() << "no error";
  } catch (const EIntfCastError& e) {
    EXPECT_EQ(e.Message(), L"Interface not supported");
  }
  EXPECT_EQ(TOtherOnly::Life.Created, 1);
  EXPECT_EQ(TOtherOnly::Life.Alive(), 0);
}

TEST(RegisteredInterfaces, ASingletonClassWithoutItsInstanceRaisesTheAbstractError) {
  TRegisteredInterfaces registry;
  // Registration succeeds because it checks only what the class derives from and declares; the
  // absent Singleton shows at the first lookup.
  registry.Register(ITestService::IID, TSingletonWithoutInstance::ClassInfo());
  try {
    registry.GetInterfaceImplementer(ITestService::IID);
    FAIL() << "no error";
  } catch (const EAbstractError& e) {
    EXPECT_EQ(e.Message(), L"Abstract Error");
  }
}

TEST(RegisteredInterfaces, AnImplementerKnowsItsObject) {
  TRegisteredInterfaces registry;
  registry.Register(ITestService::IID, TSharedService::ClassInfo());
  TInterfaceRef<IInterface> shared = registry.GetInterfaceImplementer(ITestService::IID);
  // The plain pointer holds no reference, so shared must stay in scope while object is used.
  TObject* object = InterfaceCast<IInterfaceObjected>(shared)->GetImplementingObject();
  EXPECT_EQ(object->ClassName(), L"TSharedService");
  EXPECT_TRUE(object->ClassType().InheritsFrom(TSingletonInterfaced::ClassInfo()));
  EXPECT_FALSE(Supports<IOtherService>(shared));
  // This drops only the static reference; the object itself goes when shared leaves scope.
  TSharedService::Instance.Reset();
}

TEST(RegisteredInterfaces, StartUpRegistersTheProgramsServicesInUnitOrder) {
  struct TCase {
    GUID Interface;
    const wchar_t* ClassName;
  };
  // The module-information registration comes between the first two; its unit checks it.
  const TCase cases[] = {
      {IBaseFolders::IID, L"TBaseFoldersWin"},
      {ILogWriters::IID, L"TBaseLogWriters"},
      {IBaseLogger::IID, L"TBaseLogger"},
      {IBaseLogFormatter::IID, L"TBaseLogFormatter"},
  };
  const TRegisteredInterfaces& registry = TRegisteredInterfaces::Default();
  // Starting below zero lets the first service stand at index 0.
  int previous = -1;
  for (const TCase& c : cases) {
    int index = 0;
    while (index < registry.Count() && !IsEqualGUID(registry.Items(index).InterfaceID(), c.Interface)) ++index;
    // An index equal to the count means the service was not found. The test must stop here, since
    // Items would throw for that index.
    ASSERT_LT(index, registry.Count()) << ToNarrow(c.ClassName);
    // Indices need only rise, not follow one another, which leaves room for other registrations:
    // 0, 2, 3, 4 passes. Replacing a class keeps its place, so the order seen is that of the first
    // registrations.
    EXPECT_GT(index, previous) << ToNarrow(c.ClassName);
    EXPECT_EQ(registry.Items(index).ClassRef().ClassName(), c.ClassName);
    previous = index;
  }
}

}  // namespace
