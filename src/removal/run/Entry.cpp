#include "run/Entry.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <utility>

#include "Application.h"
#include "BaseLogFile.h"
#include "DefaultLanguage.h"
#include "Dialogs.h"
#include "LangTranslator.h"
#include "Removal.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "common/RunLog.h"
#include "common/StepProgress.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"
#include "run/AdminRights.h"
#include "run/ExitCodes.h"
#include "run/LogPathCheck.h"
#include "run/ProgramUnits.h"
#include "run/RunOptions.h"
#include "run/SingleRemoval.h"
#include "run/VersionGate.h"
#include "uModuleInfo.h"
#include "window/RemovalWorker.h"
#include "window/frmSetupLogo.h"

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

// A run that ends with a message: the message goes to the log, and to the
// screen only when someone may be there to close it.
int EndWith(int aExitCode, const std::wstring& aMessage, const std::wstring& aCaption, const TRunOptions& aOptions) {
  LogStep(llError, L"Failure", aMessage);
  if (aOptions.UiLevel == ulFull) ShowMessageDialog(aMessage, aCaption);
  return aExitCode;
}

// The removal runs on a worker thread under the splash window, painted once
// before it starts; the window's thread handles its messages meanwhile, and
// shows each step and its progress as the worker wakes it.
TRemovalOutcome RemoveUnderSplash(const std::function<TRemovalOutcome()>& aRemoval) {
  Logo = Application().CreateForm<TLogo>();
  // Released when the step ends, however it ends; the global is cleared
  // before the window goes. Its destruction takes it off the screen: a hide
  // before it would be one more change of the screen, and no sooner.
  TScopeExit release([] { delete std::exchange(Logo, nullptr); });
  Logo->lbVersion->SetCaption(L"");
  Logo->lblVersionValues->SetCaption(L"");
  Logo->Show();
  Logo->SetInstall(false);
  Application().ProcessMessages();
  TRemovalOutcome outcome;
  // The removal's thread only posts; the window reads the latest step and
  // figures when it handles the message, so a busy moment costs no backlog.
  const HWND window = Logo->Handle();
  TStepProgressWatcher watcher([window] { PostMessageW(window, TLogo::kProgressPosted, 0, 0); });
  RunWhileHandlingMessages([&] { outcome = aRemoval(); });
  return outcome;
}

// The early exit of "CheckVersionBeforeInstall"; without the switch nothing is asked.
bool VersionGateEndsRun() {
  if (!HasCheckVersionSwitch()) {
    LogStep(llInfo, L"Version gate", L"not asked: no CheckVersionBeforeInstall");
    return false;
  }
  const bool ends = InstalledVersionIsCurrent() && !IsUninstallerName();
  LogStep(llInfo, L"Version gate", ends ? L"the installed product is current: nothing is removed"
                                        : L"the removal goes on");
  return ends;
}

// Everything from the title on: the part of the run whose failures the user is told about.
TRemovalOutcome TitleGateAndRemoval(const TRunOptions& aOptions, const std::function<TRemovalOutcome()>& aRemoval) {
  Application().SetTitle(rs_setup_ApplicationTitle.str());
  if (VersionGateEndsRun()) return {};
  if (aOptions.UiLevel == ulQuiet) return aRemoval();
  return RemoveUnderSplash(aRemoval);
}

// A removal that only a restart finishes did not fail: no message, its own code.
int ExitCodeOf(const TRemovalOutcome& aOutcome) {
  return aOutcome.RestartRequired() ? kExitRestartRequired : kExitSuccess;
}

// The run's language: the switches' choice, or else the stored one, or else
// the machine's default. The settings are the machine's, shared by every
// user: only a run with administrator rights (aMayWrite) creates or writes
// them, and the switches then store their choice. They are a preference:
// whatever keeps them from being read or written leaves a warning for the
// log, and the run goes on.
TSettledLanguage SettleLanguage(bool aMayWrite) { return SettleDefaultLanguage(LanguageSwitch(), aMayWrite); }

// The checks before anything is touched; each ends the run with its own code.
// The log is opened first, so that it tells why a run ended; one whose path
// the opener's own walk leads through the product folder (aProduct) is
// refused before a byte of it is made.
std::optional<int> Refusal(const TRunOptions& aOptions, bool aAdministrator, const TSettledLanguage& aLanguage,
                           const std::optional<TFileIdentity>& aProduct) {
  const std::wstring title = rs_setup_ApplicationTitle.str();
  if (!aOptions.MisusedSwitch.empty())
    return EndWith(kExitBadSwitch, Format(rs_setup_LogFileMissing.c_str(), {aOptions.MisusedSwitch}), title, aOptions);
  if (!aOptions.LogFile.empty()) {
    try {
      OpenRunLog(aOptions.LogFile, ProductFolderRefusal(aProduct, aOptions.LogFile));
    } catch (const ELogInProductFolder& e) {
      return EndWith(kExitLogFailure, e.Message(), title, aOptions);
    } catch (const Exception& e) {
      return EndWith(kExitLogFailure, Format(rs_setup_LogFileError.c_str(), {aOptions.LogFile, e.Message()}), title,
                     aOptions);
    }
  }
  LogRunStart(aAdministrator, aLanguage.Language);
  for (const std::wstring& warning : aLanguage.Warnings) LogStep(llWarning, L"Settings", warning);
  // The language files passed over before the log was open: held by another
  // program, or links.
  LogSkippedLanguageFiles();
  if (!aAdministrator) return EndWith(kExitNoAdministratorRights, rs_setup_UninstallAdminNeed.str(), title, aOptions);
  return std::nullopt;
}

// The switch list under a line that names the program and its version, the
// file version of its own version resource, so that an administrator can
// tell which build answers.
std::wstring UsageText() {
  const std::wstring version = ModuleVersion();
  const std::wstring name = rs_setup_ApplicationTitle.str() + (version.empty() ? L"" : L" " + version);
  return name + L"\r\n\r\n" + rs_setup_UninstallUsage.str();
}

int RunSteps(const TRunOptions& aOptions, const std::function<TRemovalOutcome()>& aRemoval) {
  const bool administrator = HasAdministratorRights();
  // A run with a misused switch stores nothing either: "-en" may be what was
  // meant as the log's name.
  const TSettledLanguage language = SettleLanguage(administrator && aOptions.MisusedSwitch.empty());
  SetLanguage(language.Language);
  // Settled from the stored setting and the switches: the forms only translate.
  LanguageChosen = true;
  SetDefaultSystemCodePage(CP_UTF8);
  if (aOptions.Help) {
    if (aOptions.UiLevel == ulFull) ShowMessageDialog(UsageText(), rs_setup_ApplicationTitle.str());
    return kExitSuccess;
  }
  // The product folder as it is at the start; the refusals and the move of
  // the current folder compare with its identity, never with a spelling.
  const std::optional<TFileIdentity> product = ProductFolderIdentity();
  if (std::optional<int> refused = Refusal(aOptions, administrator, language, product)) return *refused;
  LeaveProductFolder(product);
  std::optional<TSingleRemoval> single;  // held until the run ends
  try {
    single.emplace();
  } catch (const Exception& e) {
    return EndWith(kExitFailure, rs_setup_LockError.str() + e.Message(), rs_setup_ApplicationTitle.str(), aOptions);
  }
  if (!single->Acquired())
    return EndWith(kExitAnotherRemoval, rs_setup_UninstallRunning.str(), rs_setup_ApplicationTitle.str(), aOptions);

  std::exception_ptr failure;
  TRemovalOutcome outcome;
  try {
    outcome = TitleGateAndRemoval(aOptions, aRemoval);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) return ExitCodeOf(outcome);
  return EndWith(kExitFailure, rs_setup_InstallError.str() + FailureMessage(failure), Application().Title(), aOptions);
}

}  // namespace

int RunEntry() { return RunEntry(RemoveProductAndEntry); }

int RunEntry(const std::function<TRemovalOutcome()>& aRemoval) {
  const TRunOptions options = ReadRunOptions();
  std::optional<TUnitsRun> units;
  int exitCode = kExitFailure;
  try {
    // The removal never waits on another program's hold of a language file:
    // said before the language unit reads the folder at its start.
    SetLanguageFilesWait(owNever);
    units.emplace(ProgramUnits());
    exitCode = RunSteps(options, aRemoval);
  } catch (...) {
    // A failure before the caught region (a unit's start-up) is shown with
    // its own message alone.
    EndWith(kExitFailure, FailureMessage(std::current_exception()), rs_setup_ApplicationTitle.str(), options);
  }
  std::wstring shutdownFailure;
  try {
    if (units) units->Shutdown();
  } catch (...) {
    // A unit's shutdown that raises (the last writes of generation mode) is a
    // failure like any other; the logger has ended by then, so its reason
    // goes to the log with the exit code below.
    shutdownFailure = FailureMessage(std::current_exception());
    if (options.UiLevel == ulFull) ShowMessageDialog(shutdownFailure, rs_setup_ApplicationTitle.str());
    exitCode = kExitFailure;
  }
  // The log's last line is the exit code, now that nothing can change it.
  LogRunEnd(shutdownFailure, exitCode);
  return exitCode;
}
