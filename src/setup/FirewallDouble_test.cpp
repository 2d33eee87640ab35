/*
 * Serves the firewall's COM objects from inside the test process. The constructor registers one
 * class factory per program identifier, and each creation through COM runs that factory's
 * function, which returns a new TRecordingObject. A call by name first goes to GetIDsOfNames,
 * which numbers the name, then to Invoke, which stores, records or looks up under that number.
 * Every manager leads to one shared policy, profile and entry list, so what a test sets there is
 * what the code under test reads.
 */
#include "FirewallDouble_test.h"

#include <gtest/gtest.h>

#include <functional>

HRESULT TRecordingObject::QueryInterface(REFIID aIid, void** aObject) {
  if (aIid == IID_IUnknown || aIid == IID_IDispatch) {
    *aObject = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *aObject = nullptr;
  return E_NOINTERFACE;
}

ULONG TRecordingObject::Release() {
  // The count is copied because FReferences no longer exists after the delete.
  ULONG left = --FReferences;
  if (left == 0) delete this;
  return left;
}

HRESULT TRecordingObject::GetTypeInfoCount(UINT* aCount) {
  *aCount = 0;
  return S_OK;
}

HRESULT TRecordingObject::GetIDsOfNames(REFIID, LPOLESTR* aNames, UINT aCount, LCID, DISPID* aIds) {
  if (aCount != 1) return E_INVALIDARG;
  std::wstring name = aNames[0];
  auto found = std::find(FNames.begin(), FNames.end(), name);
  // An unknown name is added, not refused, so a property that was never set fails only in Invoke.
  // The first name asked for gets 1, the next new one 2, and asking for the first again still
  // gives 1.
  if (found == FNames.end()) found = FNames.insert(FNames.end(), name);
  aIds[0] = static_cast<DISPID>(found - FNames.begin() + 1);
  return S_OK;
}

HRESULT TRecordingObject::Invoke(DISPID aId, REFIID, LCID, WORD aFlags, DISPPARAMS* aParams, VARIANT* aResult,
                                 EXCEPINFO*, UINT*) {
  if (aId < 1 || static_cast<size_t>(aId) > FNames.size()) return DISP_E_MEMBERNOTFOUND;
  const std::wstring& name = FNames[aId - 1];
  // Checked before anything else, so a listed failure hits puts, reads and "Add" alike and leaves
  // nothing recorded.
  if (auto failure = Failures.find(name); failure != Failures.end()) return failure->second;
  if (aFlags & DISPATCH_PROPERTYPUT) {
    if (aParams->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    TOleVariant value;
    VariantCopy(value.Put(), &aParams->rgvarg[0]);
    Properties[name] = value;
    PutOrder.push_back(name);
    return S_OK;
  }
  if (name == L"Add") {
    if (aParams->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    TOleVariant argument;
    VariantCopy(argument.Put(), &aParams->rgvarg[0]);
    Added.push_back(argument);
    return S_OK;
  }
  auto property = Properties.find(name);
  if (property == Properties.end()) return DISP_E_MEMBERNOTFOUND;
  // VariantCopy gives the caller its own string or reference; a null aResult means the value is
  // not wanted.
  if (aResult) VariantCopy(aResult, const_cast<VARIANT*>(&property->second.Get()));
  return S_OK;
}

class TFirewallDouble::TFactory final : public IClassFactory {
public:
  explicit TFactory(std::function<IDispatch*()> aCreate) : FCreate(std::move(aCreate)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID aIid, void** aObject) override {
    if (aIid == IID_IUnknown || aIid == IID_IClassFactory) {
      *aObject = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *aObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* aOuter, REFIID aIid, void** aObject) override {
    if (aOuter) return CLASS_E_NOAGGREGATION;
    IDispatch* object = FCreate();
    HRESULT result = object->QueryInterface(aIid, aObject);
    // Drops the reference the object was created with. The caller keeps the one from
    // QueryInterface, and if that failed, a manager is deleted here.
    object->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
  std::function<IDispatch*()> FCreate;
  ULONG FReferences = 1;
};

namespace {
CLSID ClassOf(const wchar_t* aProgId) {
  CLSID id{};
  EXPECT_EQ(CLSIDFromProgID(aProgId, &id), S_OK) << ToNarrow(aProgId);
  return id;
}

void Register(const wchar_t* aProgId, IClassFactory* aFactory, DWORD& aCookie) {
  EXPECT_EQ(CoRegisterClassObject(ClassOf(aProgId), aFactory, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                  REGCLS_MULTIPLEUSE, &aCookie),
            S_OK);
  // COM holds its own reference while the class is registered, so the factory lives until
  // CoRevokeClassObject.
  aFactory->Release();
}
}  // namespace

TFirewallDouble::TFirewallDouble()
    : FPolicy(new TRecordingObject), FProfile(new TRecordingObject), FApplications(new TRecordingObject) {
  FProfile->Properties[L"FirewallEnabled"] = TOleVariant(true);
  FProfile->Properties[L"AuthorizedApplications"] = TOleVariant(static_cast<IDispatch*>(FApplications.Get()));
  FPolicy->Properties[L"CurrentProfile"] = TOleVariant(static_cast<IDispatch*>(FProfile.Get()));
  Register(L"HNetCfg.FwMgr", new TFactory([this] {
             ++FManagersCreated;
             auto* manager = new TRecordingObject;
             manager->Properties[L"LocalPolicy"] = TOleVariant(static_cast<IDispatch*>(FPolicy.Get()));
             return manager;
           }),
           FManagerCookie);
  Register(L"HNetCfg.FwAuthorizedApplication", new TFactory([this] {
             auto* application = new TRecordingObject;
             // This second reference belongs to FCreated and lets a test read the entry after the
             // caller has released it.
             application->AddRef();
             FCreated.push_back(application);
             return application;
           }),
           FApplicationCookie);
}

TFirewallDouble::~TFirewallDouble() {
  // The factories' functions use this object, so they are withdrawn before its members go.
  CoRevokeClassObject(FManagerCookie);
  CoRevokeClassObject(FApplicationCookie);
  // The profile refers to the applications and the policy to the profile;
  // the loops are cut before the last references go.
  FProfile->Properties.clear();
  FPolicy->Properties.clear();
  // The recorded arguments hold references to the entries too; the loop below then gives up those
  // of FCreated.
  FApplications->Added.clear();
  for (TRecordingObject* application : FCreated) application->Release();
}
