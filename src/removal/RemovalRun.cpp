// The removal as the entry runs it: the product's parts, its Uninstall key,
// and the check that nothing of the product remains, which is what a
// successful run promises its caller.
#include <exception>

#include "Entry.h"
#include "ProductRemains.h"
#include "ProductRemoval.h"
#include "RemovalSteps.h"
#include "SelfRemoval.h"
#include "SysUtils.h"

namespace {

std::wstring JoinLines(const std::wstring& aFirst, const std::wstring& aSecond) {
  if (aFirst.empty() || aSecond.empty()) return aFirst + aSecond;
  return aFirst + L"\r\n" + aSecond;
}

// Runs aStep. Its failure keeps its kind (an OS error keeps its code), and
// its text gets what is still on the machine appended.
template <typename TStep>
auto TellingWhatRemains(TStep aStep) {
  try {
    return aStep();
  } catch (Exception& e) {
    e.SetMessage(JoinLines(e.Message(), RemainsText(RemainingParts())));
    throw;
  } catch (const std::exception& e) {
    throw Exception(JoinLines(ToWide(e.what()), RemainsText(RemainingParts())));
  }
}

}  // namespace

TRemovalOutcome RemoveProductAndEntry() {
  TRemovalOutcome outcome = TellingWhatRemains([] {
    TRemovalOutcome removed = RemoveProduct();
    ReportRemovalStep(rsRemoveEntry);
    RegisterUninstall(false);
    return removed;
  });
  // Every step that could not do its part has raised; this catches what none
  // of them saw, such as a key that the registry would not delete. The
  // uninstaller's own parts are its helper's to take.
  const std::vector<std::wstring> uninstaller = UninstallerPartsIn(ProductFolder());
  std::vector<std::wstring> remains = RemainingParts(outcome, uninstaller);
  if (!remains.empty()) throw Exception(RemainsText(remains));
  TellingWhatRemains([&] { StartSelfRemoval(uninstaller, outcome); });
  return outcome;
}
