#include "run/VersionGate.h"

#include "BaseLogFile.h"
#include "common/ProductConstants.h"
#include "ProgramPaths.h"
#include "SysUtils.h"
#include "uSetup.h"

bool InstalledVersionIsCurrent() {
  TServiceControl control;
  control.SetName(kMainServiceName);
  control.SetSentinelName(kSentinelServiceName);
  // Not installed, or not ours to open with full access: the removal runs.
  if (!control.Installed()) {
    LogStep(llInfo, L"Version gate", Format(L"%s is not installed or cannot be opened", {kMainServiceName}));
    return false;
  }
  // Only the third and fourth version parts are compared; a missing file
  // beside us counts as version 0, so the installed product is current.
  TFile beside(GetProgramPath() + kServerExecutable);
  TFile installed(control.FileName());
  LogStep(llInfo, L"Version gate",
          Format(L"installed %s: %s; beside this program %s: %s",
                 {installed.Name(), installed.VersionStr(), beside.Name(), beside.VersionStr()}));
  return beside.Version() <= installed.Version();
}

bool IsUninstallerName() { return AnsiLowerCase(GetProgramName(true)) == kUninstallerBaseName; }
