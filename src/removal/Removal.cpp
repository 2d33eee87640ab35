// The removal as the entry runs it, top to bottom: the product's parts, what
// of them stays for the restart, its Uninstall key, the check that nothing of
// the product remains, and the uninstaller's own parts with the emptied
// product folder. When it returns, the product folder's name is gone, or the
// folder and everything in it are scheduled; after the run nothing acts on
// the machine but the restart, and that only on what the run found or moved
// into its private folder.
#include <exception>

#include "Leftovers.h"
#include "LongPaths.h"
#include "PrivateFolder.h"
#include "ProductRemains.h"
#include "ProductRemoval.h"
#include "Removal.h"
#include "RemovalLog.h"
#include "RemovalSteps.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "uSetupFunc.h"
#include "UninstallerRemoval.h"

namespace {

std::wstring JoinLines(const std::wstring& aFirst, const std::wstring& aSecond) {
  if (aFirst.empty() || aSecond.empty()) return aFirst + aSecond;
  return aFirst + L"\r\n" + aSecond;
}

// What the run has scheduled for the next restart, for a failure's text: a
// run that fails after scheduling leaves that work behind, and says so.
std::wstring AwaitingRestartText(const TRemovalOutcome& aOutcome) {
  if (aOutcome.DeletedAtRestart.empty()) return {};
  std::wstring text = rs_setup_AwaitingRestart.str();
  for (const TLeftover& leftover : aOutcome.DeletedAtRestart) {
    const std::wstring path = OrdinaryPath(leftover.Path) + (leftover.IsFolder ? L"\\" : L"");
    text += L"\r\n" + (leftover.MovedTo.empty()
                           ? path
                           : Format(rs_setup_AwaitingRestartMoved.c_str(), {path, OrdinaryPath(leftover.MovedTo)}));
  }
  return text;
}

// What remains on the machine and what waits for the restart, the end of
// every failure's text.
std::wstring AfterFailureText(const std::vector<std::wstring>& aRemains, const TRemovalOutcome& aOutcome) {
  return JoinLines(RemainsText(aRemains), AwaitingRestartText(aOutcome));
}

// Runs aStep. Its failure keeps its kind (an OS error keeps its code), and
// its text gets what is still on the machine and what aOutcome (which the
// step fills) has scheduled appended.
template <typename TStep>
void TellingWhatRemains(const TProduct& aProduct, const TRemovalOutcome& aOutcome, TStep aStep) {
  try {
    aStep();
  } catch (Exception& e) {
    e.SetMessage(JoinLines(e.Message(), AfterFailureText(RemainingParts(aProduct), aOutcome)));
    throw;
  } catch (const std::exception& e) {
    throw Exception(JoinLines(ToWide(e.what()), AfterFailureText(RemainingParts(aProduct), aOutcome)));
  }
}

// The folder goes after everything that was moved into it. What it holds is
// the uninstaller's own or what the run has already counted as a leftover,
// so it asks for no restart of its own.
void SchedulePrivateFolder(TPrivateFolder& aPrivateFolder) {
  const DWORD error = aPrivateFolder.ScheduleForRestart();
  if (!aPrivateFolder.Path().empty()) LogPrivateFolder(aPrivateFolder.Path(), error);
}

}  // namespace

TRemovalOutcome RemoveProductAndEntry() {
  // What the product is enters here, once; its folder keeps the
  // extended-length form through every step below.
  const TProduct product = ProductOnThisMachine();
  const TUninstallerParts& uninstaller = product.Uninstaller;
  TPrivateFolder privateFolder(product.Folder);
  // Last of all, whatever happens below.
  TScopeExit schedulePrivateFolder([&] { SchedulePrivateFolder(privateFolder); });

  TRemovalOutcome outcome;
  TellingWhatRemains(product, outcome, [&] {
    outcome = RemoveProduct(product);
    TakeOffLeftovers(product.Folder, uninstaller.Paths(), privateFolder, outcome);
    TRemovalStepRun step(rsRemoveEntry);
    RegisterUninstall(false);
  });
  // Every step that could not do its part has raised; this catches what none
  // of them saw, such as a key that the registry would not delete. The
  // uninstaller's own parts stay until here, so that after a failure the
  // removal can be run again.
  std::vector<std::wstring> remains = RemainingParts(product, outcome, uninstaller.Paths());
  if (!remains.empty()) throw Exception(AfterFailureText(remains, outcome));
  TellingWhatRemains(product, outcome, [&] { TakeOffUninstaller(uninstaller, product.Folder, privateFolder, outcome); });
  return outcome;
}
