// The removal as the entry runs it, top to bottom, in the one order written
// below. When it returns, the product folder's name is gone, or the folder
// and everything in it are scheduled; after the run nothing acts on the
// machine but the restart, and that only on what the run found or moved into
// its private folder.
#include "Removal.h"

#include <exception>
#include <optional>

#include "LongPaths.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "common/RemovalStep.h"
#include "common/uSetupFunc.h"
#include "steps/Leftovers.h"
#include "steps/ProductFiles.h"
#include "steps/ProductFolder.h"
#include "steps/Services.h"
#include "steps/UninstallKey.h"
#include "steps/UninstallerParts.h"

namespace {

// Raised by the check that nothing of the product remains: its text already
// names what remains.
class EProductRemains : public Exception {
public:
  using Exception::Exception;
};

std::wstring JoinLines(const std::wstring& aFirst, const std::wstring& aSecond) {
  if (aFirst.empty() || aSecond.empty()) return aFirst + aSecond;
  return aFirst + L"\r\n" + aSecond;
}

// The heading and one line per part; empty for no parts.
std::wstring RemainsText(const std::vector<std::wstring>& aParts) {
  if (aParts.empty()) return {};
  std::wstring text = rs_setup_Remains.str();
  for (const std::wstring& part : aParts) text += L"\r\n" + part;
  return text;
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

// Every step that could not do its part has raised; this catches what none
// of them saw, such as a key that the registry would not delete. The
// uninstaller's own parts stay until after it, so that after a failure the
// removal can be run again.
std::wstring CheckNothingRemains(TRemovalRun& aRun) {
  const std::vector<std::wstring> remains =
      RemainingParts(aRun.Product, aRun.Outcome, aRun.Product.Uninstaller.Paths());
  if (!remains.empty()) throw EProductRemains(AfterFailureText(remains, aRun.Outcome));
  return {};
}

const TRemovalStep kNothingRemainsCheck{nullptr, CheckNothingRemains, nullptr};

// The removal's order. Each part is taken off when it is found, whatever
// became of the others: an earlier run that stopped half-way, or an
// administrator, may have left any of them.
const TRemovalStep* const kSteps[] = {
    &kStopServicesStep,     // services: stopped and deleted
    &kDeleteFilesStep,      // the product's files, with retries while the services' processes let go
    &kRemoveFolderStep,     // the product folder's tree, the uninstaller's own parts kept
    &kServicesLeftStep,     // services that only the restart drops
    &kLeftoversStep,        // what stays: moved into the private folder or scheduled
    &kRemoveEntryStep,      // the Uninstall key
    &kNothingRemainsCheck,  // the last check, before the uninstaller's own parts go
    &kUninstallerStep,      // the program's own file and the emptied product folder
};

// Runs aStep. Its failure keeps its kind (an OS error keeps its code), and
// its text gets what is still on the machine and what the run has scheduled
// appended.
void RunStep(const TRemovalStep& aStep, TRemovalRun& aRun) {
  try {
    std::optional<TRemovalStepRun> report;
    if (aStep.Name) report.emplace(*aStep.Name);
    std::wstring done = aStep.Run(aRun);
    if (report) report->SetDone(std::move(done));
  } catch (const EProductRemains&) {
    throw;
  } catch (Exception& e) {
    e.SetMessage(JoinLines(e.Message(), AfterFailureText(RemainingParts(aRun.Product), aRun.Outcome)));
    throw;
  } catch (const std::exception& e) {
    throw Exception(JoinLines(ToWide(e.what()), AfterFailureText(RemainingParts(aRun.Product), aRun.Outcome)));
  }
}

}  // namespace

std::vector<std::wstring> RemainingParts(const TProduct& aProduct, const TRemovalOutcome& aOutcome,
                                         const std::vector<std::wstring>& aKeep) {
  std::vector<std::wstring> parts;
  for (const TRemovalStep* step : kSteps)
    if (step->Remains) step->Remains(aProduct, aOutcome, aKeep, parts);
  return parts;
}

TRemovalOutcome RemoveProductAndEntry() {
  // What the product is enters here, once; its folder keeps the
  // extended-length form through every step below.
  const TProduct product = ProductOnThisMachine();
  TPrivateFolder privateFolder(product.Folder);
  // Last of all, whatever happens below: the folder goes after everything
  // moved into it. What it holds is the uninstaller's own or what the run has
  // already counted as a leftover, so it asks for no restart of its own.
  TScopeExit schedulePrivateFolder([&] { privateFolder.ScheduleForRestart(); });
  TRemovalOutcome outcome;
  TRemovalRun run{product, privateFolder, outcome};
  for (const TRemovalStep* step : kSteps) RunStep(*step, run);
  return outcome;
}
