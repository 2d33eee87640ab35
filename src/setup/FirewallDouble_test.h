// A test double of the system's firewall objects, because Wine's own report
// the firewall switched off, cannot switch it on and keep no entries. It
// answers "HNetCfg.FwMgr" and "HNetCfg.FwAuthorizedApplication" in this
// process while it lives (Wine looks at class objects registered by the
// process before the system's servers), and records what callers set and add.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ComObj.h"

// An Automation object whose members are whatever names callers ask for:
// properties keep what is put, "Add" keeps its argument, and a member can be
// made to fail.
class TRecordingObject final : public IDispatch {
public:
  // IUnknown and IDispatch
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID aIid, void** aObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* aCount) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* aNames, UINT aCount, LCID, DISPID* aIds) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID aId, REFIID, LCID, WORD aFlags, DISPPARAMS* aParams, VARIANT* aResult,
                                   EXCEPINFO*, UINT*) override;

  std::map<std::wstring, TOleVariant> Properties;
  std::map<std::wstring, HRESULT> Failures;  // members that fail with the code given
  std::vector<std::wstring> PutOrder;        // the properties put, in order
  std::vector<TOleVariant> Added;            // the arguments of "Add"

private:
  ULONG FReferences = 1;
  std::vector<std::wstring> FNames;  // a member's dispatch identifier is its index + 1
};

class TFirewallDouble {
public:
  TFirewallDouble();
  ~TFirewallDouble();
  TFirewallDouble(const TFirewallDouble&) = delete;
  TFirewallDouble& operator=(const TFirewallDouble&) = delete;

  // The current profile's object: "FirewallEnabled" and "AuthorizedApplications".
  TRecordingObject& Profile() { return *FProfile.Get(); }
  TRecordingObject& Applications() { return *FApplications.Get(); }
  // The authorized-application objects created so far.
  const std::vector<TRecordingObject*>& CreatedApplications() const { return FCreated; }
  int ManagersCreated() const { return FManagersCreated; }

private:
  class TFactory;
  TComPtr<TRecordingObject> FPolicy, FProfile, FApplications;
  std::vector<TRecordingObject*> FCreated;  // each holds one reference of ours
  int FManagersCreated = 0;
  DWORD FManagerCookie = 0, FApplicationCookie = 0;
};
