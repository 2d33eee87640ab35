/*
 * Announces removal steps to the log and one process-wide listener, on the calling thread. A
 * TRemovalStepRun reports its step when constructed and logs the result and elapsed time when
 * destroyed, so its scope must enclose the step's work.
 */
#include "RemovalSteps.h"

#include <windows.h>

#include <exception>

#include "BaseLogFile.h"
#include "RemovalProgress.h"
#include "uRemovalRun.h"

namespace {
std::function<void(TRemovalStep)> GListener;
}  // namespace

std::wstring RemovalStepText(TRemovalStep aStep) {
  switch (aStep) {
    case rsStopServices: return rs_setup_StepStopServices.str();
    case rsDeleteFiles: return rs_setup_StepDeleteFiles.str();
    case rsRemoveFolder: return rs_setup_StepRemoveFolder.str();
    case rsRemoveEntry: return rs_setup_StepRemoveEntry.str();
  }
  return {};
}

void ReportRemovalStep(TRemovalStep aStep) {
  // Cleared before the listener is called, so that it does not find the previous step's figures
  // under the new name.
  ClearStepProgress();
  LogStep(llInfo, L"Step", RemovalStepText(aStep));
  if (GListener) GListener(aStep);
}

TRemovalStepListener::TRemovalStepListener(std::function<void(TRemovalStep)> aListener) {
  GListener = std::move(aListener);
}

TRemovalStepListener::~TRemovalStepListener() { GListener = nullptr; }

TRemovalStepRun::TRemovalStepRun(TRemovalStep aStep)
    : FStep(aStep), FStartMs(GetTickCount64()), FUncaught(std::uncaught_exceptions()) {
  ReportRemovalStep(aStep);
}

TRemovalStepRun::~TRemovalStepRun() {
  const std::wstring took = StepTimeText(GetTickCount64() - FStartMs);
  // More uncaught exceptions than at construction means this step is unwinding; comparing with
  // zero would misreport a step run during another exception's cleanup.
  if (std::uncaught_exceptions() > FUncaught) {
    LogStep(llError, L"Step end", RemovalStepText(FStep) + L": failed after " + took);
  } else {
    LogStep(llInfo, L"Step end", RemovalStepText(FStep) + L": " + (FDone.empty() ? L"" : FDone + L", ") + L"took " + took);
  }
}

std::wstring StepTimeText(unsigned long long aMilliseconds) {
  std::wstring thousandths = std::to_wstring(aMilliseconds % 1000);
  // Pads to three digits: 5007 ms leaves "7", which becomes "007", giving "5.007 s".
  thousandths.insert(0, 3 - thousandths.size(), L'0');
  return std::to_wstring(aMilliseconds / 1000) + L"." + thousandths + L" s";
}
