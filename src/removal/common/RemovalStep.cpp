/*
 * Ties a step's start and end reports to an object's lifetime, so the end line is written even
 * when the step leaves by an exception.
 */
#include "common/RemovalStep.h"

#include <windows.h>

#include <exception>

#include "BaseLogFile.h"
#include "common/StepProgress.h"

TRemovalStepRun::TRemovalStepRun(const TResourceString& aName)
    : FName(aName), FStartMs(GetTickCount64()), FUncaught(std::uncaught_exceptions()) {
  const std::wstring name = FName.str();
  LogStep(llInfo, L"Step", name);
  ReportStepBegun(name);
}

TRemovalStepRun::~TRemovalStepRun() {
  const std::wstring took = StepTimeText(GetTickCount64() - FStartMs);
  // Compared with the count at the start, so an exception already in flight then is not taken for
  // this step's failure.
  if (std::uncaught_exceptions() > FUncaught) {
    LogStep(llError, L"Step end", FName.str() + L": failed after " + took);
  } else {
    LogStep(llInfo, L"Step end", FName.str() + L": " + (FDone.empty() ? L"" : FDone + L", ") + L"took " + took);
  }
}

std::wstring StepTimeText(unsigned long long aMilliseconds) {
  // 1050 ms leaves "50", padded to "050", giving "1.050 s".
  std::wstring thousandths = std::to_wstring(aMilliseconds % 1000);
  thousandths.insert(0, 3 - thousandths.size(), L'0');
  return std::to_wstring(aMilliseconds / 1000) + L"." + thousandths + L" s";
}
