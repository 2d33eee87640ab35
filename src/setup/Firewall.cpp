#include "Firewall.h"

#include <windows.h>

#include "ComObj.h"
#include "FileObjects.h"
#include "ProgramPaths.h"
#include "SysUtils.h"
#include "uSetup.h"

namespace {

constexpr int NET_FW_SCOPE_ALL = 0;
constexpr int NET_FW_IP_VERSION_ANY = 2;

TComPtr<IDispatch> CurrentProfile(IDispatch* aManager) {
  TComPtr<IDispatch> policy = DispGet(aManager, L"LocalPolicy").AsDispatch();
  return DispGet(policy.Get(), L"CurrentProfile").AsDispatch();
}

}  // namespace

bool Firewall_ServiceRunning() {
  // The program runs on Windows Vista and later only (its manifest says so),
  // where the firewall is this service.
  return GetServiceStatus(L"MpsSvc") == SERVICE_RUNNING;
}

bool Firewall_Enabled() {
  if (!Firewall_ServiceRunning()) return false;
  TComPtr<IDispatch> manager = CreateOleObject(L"HNetCfg.FwMgr");
  // A profile that cannot be read is taken for a firewall that lets nothing
  // be configured: the caller then adds no entry.
  try {
    return DispGet(CurrentProfile(manager.Get()).Get(), L"FirewallEnabled").AsBoolean();
  } catch (const Exception&) {
    return false;
  }
}

void Firewall_SwitchProgramm(const std::wstring& AFileName, const std::wstring& AName, bool AEnabled) {
  if (!TFile(AFileName).Exist()) throw Exception(Format(rs_err_FirewallFileNotFound.c_str(), {AFileName}));
  TComPtr<IDispatch> manager = CreateOleObject(L"HNetCfg.FwMgr");
  TComPtr<IDispatch> profile = CurrentProfile(manager.Get());
  TComPtr<IDispatch> application = CreateOleObject(L"HNetCfg.FwAuthorizedApplication");
  DispPut(application.Get(), L"ProcessImageFileName", AFileName);
  DispPut(application.Get(), L"Name", AName);
  DispPut(application.Get(), L"Scope", NET_FW_SCOPE_ALL);
  DispPut(application.Get(), L"IpVersion", NET_FW_IP_VERSION_ANY);
  DispPut(application.Get(), L"Enabled", AEnabled);
  // The firewall keeps one entry per executable, so adding replaces an old one.
  TComPtr<IDispatch> applications = DispGet(profile.Get(), L"AuthorizedApplications").AsDispatch();
  DispCall(applications.Get(), L"Add", {TOleVariant(application.Get())});
}
