#include "common/StepProgress.h"

#include <windows.h>

#include <mutex>

#include "common/uRemovalRun.h"

namespace {

// Ten updates a second look like steady motion, and cost the window nothing.
constexpr ULONGLONG kReportIntervalMs = 100;

std::function<void()> GWake;
// Only the removal's thread reports, so only it reads and writes this.
ULONGLONG GLastKept = 0;
// The latest step and report, read by the window's thread.
std::mutex GLatestLock;
std::wstring GLatestStep;
TStepProgress GLatest;

}  // namespace

bool StepProgressWatched() { return static_cast<bool>(GWake); }

bool StepProgressDue() { return GWake && GetTickCount64() - GLastKept >= kReportIntervalMs; }

void ReportStepProgress(TStepProgress aProgress, bool aAtOnce) {
  if (!GWake || (!aAtOnce && !StepProgressDue())) return;
  GLastKept = GetTickCount64();
  {
    std::lock_guard<std::mutex> lock(GLatestLock);
    GLatest = std::move(aProgress);
  }
  GWake();
}

void ReportStepBegun(std::wstring aName) {
  {
    std::lock_guard<std::mutex> lock(GLatestLock);
    GLatestStep = std::move(aName);
    GLatest = {};
  }
  if (GWake) GWake();
}

std::wstring LatestStepName() {
  std::lock_guard<std::mutex> lock(GLatestLock);
  return GLatestStep;
}

TStepProgress LatestStepProgress() {
  std::lock_guard<std::mutex> lock(GLatestLock);
  return GLatest;
}

std::wstring GroupedNumber(long long aValue) {
  const std::wstring digits = std::to_wstring(aValue < 0 ? -aValue : aValue);
  const std::wstring separator = rs_setup_DigitGroupSeparator.str();
  std::wstring text = aValue < 0 ? L"-" : L"";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
    text += digits[i];
  }
  return text;
}

TStepProgressWatcher::TStepProgressWatcher(std::function<void()> aWake) {
  {
    std::lock_guard<std::mutex> lock(GLatestLock);
    GLatestStep.clear();
    GLatest = {};
  }
  GLastKept = 0;
  GWake = std::move(aWake);
}

TStepProgressWatcher::~TStepProgressWatcher() { GWake = nullptr; }
