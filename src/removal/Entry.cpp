#include "Entry.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <utility>

#include "Application.h"
#include "DefaultLanguage.h"
#include "Dialogs.h"
#include "LangTranslator.h"
#include "ProgramUnits.h"
#include "SysUtils.h"
#include "frmSetupLogo.h"
#include "uSetupFunc.h"

namespace {

std::wstring FailureMessage(const std::exception_ptr& aFailure) {
  try {
    std::rethrow_exception(aFailure);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return ToWide(e.what());
  } catch (...) {
    return {};
  }
}

// Releases the splash window when the step that showed it ends, however it
// ends; the global is cleared before the window goes.
class TSplashRelease {
public:
  TSplashRelease() = default;
  TSplashRelease(const TSplashRelease&) = delete;
  TSplashRelease& operator=(const TSplashRelease&) = delete;
  ~TSplashRelease() { delete std::exchange(Logo, nullptr); }
};

// The removal runs under the splash window, which is painted once before it
// starts; no message is handled while it runs.
TRemovalOutcome RemoveUnderSplash(const std::function<TRemovalOutcome()>& aRemoval) {
  Logo = Application().CreateForm<TLogo>();
  TSplashRelease release;
  Logo->lbVersion->SetCaption(L"");
  Logo->lblVersionValues->SetCaption(L"");
  Logo->Show();
  Logo->SetInstall(false);
  Application().ProcessMessages();
  TRemovalOutcome outcome = aRemoval();
  Logo->Hide();
  return outcome;
}

// Everything from the title on: the part of the run whose failures the user is told about.
TRemovalOutcome TitleGateAndRemoval(const std::function<TRemovalOutcome()>& aRemoval) {
  Application().SetTitle(rs_setup_ApplicationTitle.str());
  if (HasCheckVersionSwitch() && InstalledVersionIsCurrent() && !IsUninstallerName()) return {};
  return RemoveUnderSplash(aRemoval);
}

// A removal that only a restart finishes did not fail: no message, its own code.
int ExitCodeOf(const TRemovalOutcome& aOutcome) { return aOutcome.RestartRequired() ? kExitRestartRequired : 0; }

int RunSteps(const std::function<TRemovalOutcome()>& aRemoval) {
  SetLanguage(GetDefaultLanguage());
  SetDefaultSystemCodePage(CP_UTF8);
  ApplyLanguageSwitches();

  std::exception_ptr failure;
  TRemovalOutcome outcome;
  try {
    outcome = TitleGateAndRemoval(aRemoval);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) return ExitCodeOf(outcome);
  ShowMessageDialog(rs_setup_InstallError.str() + FailureMessage(failure), Application().Title());
  return kExitFailure;
}

}  // namespace

int RunEntry(const std::function<TRemovalOutcome()>& aRemoval) {
  std::optional<TUnitsRun> units;
  int exitCode = kExitFailure;
  try {
    units.emplace(ProgramUnits());
    exitCode = RunSteps(aRemoval);
  } catch (...) {
    // A failure before the caught region (a unit's start-up, the language
    // settings) is shown with its own message alone.
    ShowMessageDialog(FailureMessage(std::current_exception()), rs_setup_ApplicationTitle.str());
  }
  units.reset();
  return exitCode;
}
