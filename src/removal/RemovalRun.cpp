// The removal as the entry runs it: the product's parts, its Uninstall key,
// and the check that nothing of the product remains, which is what a
// successful run promises its caller.
#include <exception>

#include "Entry.h"
#include "ProductRemains.h"
#include "SysUtils.h"
#include "uSetupFunc.h"

namespace {

std::wstring JoinLines(const std::wstring& aFirst, const std::wstring& aSecond) {
  if (aFirst.empty() || aSecond.empty()) return aFirst + aSecond;
  return aFirst + L"\r\n" + aSecond;
}

}  // namespace

TRemovalOutcome RemoveProductAndEntry() {
  TRemovalOutcome outcome;
  try {
    outcome = RemoveProduct();
    RegisterUninstall(false);
  } catch (Exception& e) {
    // The failure keeps its kind (an OS error keeps its code); its text tells
    // what is still on the machine.
    e.SetMessage(JoinLines(e.Message(), RemainsText(RemainingParts())));
    throw;
  } catch (const std::exception& e) {
    throw Exception(JoinLines(ToWide(e.what()), RemainsText(RemainingParts())));
  }
  // Every step that could not do its part has raised; this catches what none
  // of them saw, such as a key that the registry would not delete.
  std::vector<std::wstring> remains = RemainingParts(outcome);
  if (!remains.empty()) throw Exception(RemainsText(remains));
  return outcome;
}
