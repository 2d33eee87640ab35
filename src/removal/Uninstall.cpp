// Uninstall: takes the server product off this machine.
//
// The run is one fixed sequence: settle the language, set the title, maybe end
// at once (the version gate), show the splash, remove the product, and report
// any failure in one message box. The exit code tells a caller the outcome:
// 0 after a removal or the early exit, 1603 after a reported failure.
#include <windows.h>

#include <exception>
#include <optional>

#include "Application.h"
#include "DefaultLanguage.h"
#include "Dialogs.h"
#include "LangTranslator.h"
#include "ProgramUnits.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

namespace {

// The code Windows' own installer returns for a fatal error during removal.
constexpr int kExitFailure = 1603;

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

// Steps 4 to 12: everything a failure of which the user is told about.
void TitleGateAndRemoval() {
  Application().SetTitle(rs_setup_ApplicationTitle.str());
  if (HasCheckVersionSwitch() && InstalledVersionIsCurrent() && !IsUninstallerName()) return;
  RemoveProduct();
  RegisterUninstall(false);
}

int Run() {
  SetLanguage(GetDefaultLanguage());
  SetDefaultSystemCodePage(CP_UTF8);
  ApplyLanguageSwitches();

  std::exception_ptr failure;
  try {
    TitleGateAndRemoval();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) return 0;
  ShowMessageDialog(rs_setup_InstallError.str() + FailureMessage(failure), Application().Title());
  return kExitFailure;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::optional<TUnitsRun> units;
  std::exception_ptr failure;
  int exitCode = kExitFailure;
  try {
    units.emplace(ProgramUnits());
    exitCode = Run();
  } catch (...) {
    failure = std::current_exception();
  }
  // A failure before the removal's caught region (a unit's start-up, the
  // language settings) is shown with its own message alone.
  if (failure) ShowMessageDialog(FailureMessage(failure), rs_setup_ApplicationTitle.str());
  units.reset();
  return exitCode;
}
