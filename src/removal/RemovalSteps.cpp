#include "RemovalSteps.h"

#include "BaseLogFile.h"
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
  LogStep(llInfo, L"Step", RemovalStepText(aStep));
  if (GListener) GListener(aStep);
}

TRemovalStepListener::TRemovalStepListener(std::function<void(TRemovalStep)> aListener) {
  GListener = std::move(aListener);
}

TRemovalStepListener::~TRemovalStepListener() { GListener = nullptr; }
