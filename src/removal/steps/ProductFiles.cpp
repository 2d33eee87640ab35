#include "steps/ProductFiles.h"

#include <windows.h>

#include "BaseLogFile.h"
#include "FolderEntries.h"
#include "Retry.h"
#include "SysUtils.h"
#include "common/ProductConstants.h"
#include "common/RunLog.h"
#include "common/uRemovalRun.h"

namespace {

// Every deletion is followed by a pause that gives the holder time to let go,
// the last one included, before the file is looked for again.
constexpr TRetryLimits kProductFileRetries{kDeleteAttemptsPerFile, kPauseAfterFoundFileMs, true};

// One product file after its attempts: not present, deleted after how many
// attempts, or left in place with the system's reason for the last failure.
void LogProductFile(const wchar_t* aRelativePath, bool aFound, int aAttempts, bool aGone, DWORD aLastError) {
  if (!aFound) {
    LogStep(llInfo, L"Files", Format(L"%s: not present", {aRelativePath}));
  } else if (aGone) {
    LogStep(llInfo, L"Files", Format(L"%s: deleted, attempts: %d", {aRelativePath, aAttempts}));
  } else {
    LogStep(llWarning, L"Files", Format(L"%s: left in place after %d attempts, in use: %s",
                                        {aRelativePath, aAttempts, SystemErrorText(aLastError)}));
  }
}

std::wstring DeleteProductFiles(TRemovalRun& aRun) {
  const std::vector<TProductFile>& files = aRun.Product.Files;
  int deleted = 0;
  for (const TProductFile& product : files) {
    const std::wstring& file = product.Path;
    bool found = false;
    int attempts = 0;
    DWORD lastError = ERROR_SUCCESS;
    Retry(kProductFileRetries, [&] {
      if (!FileExists(file)) return aoDone;
      found = true;
      ++attempts;
      // Through a handle: no link on the path is followed, no oplock waited for.
      if (const DWORD error = DeleteWithoutLinks(file, false)) lastError = error;
      return aoFailedMayPass;
    });
    const bool gone = !FileExists(file);
    if (found && gone) ++deleted;
    LogProductFile(product.Relative, found, attempts, gone, lastError);
  }
  return std::to_wstring(deleted) + L" of " + std::to_wstring(files.size()) + L" product files deleted";
}

}  // namespace

const TRemovalStep kDeleteFilesStep{&rs_setup_StepDeleteFiles, DeleteProductFiles, nullptr};
