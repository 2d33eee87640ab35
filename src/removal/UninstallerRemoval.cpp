#include "UninstallerRemoval.h"

#include <windows.h>

#include "Leftovers.h"
#include "RemovalLog.h"
#include "Retry.h"
#include "SysUtils.h"

namespace {

// A scanner may hold the program's file for a moment, without delete sharing,
// as it looks at a program that runs; this much waiting outlasts that.
constexpr TRetryLimits kProgramMoveRetries{20, 100, false};

// Moves aPart into the private folder and schedules it there; false when the
// system refuses the move.
bool MoveOut(const std::wstring& aPart, bool aMayWait, TPrivateFolder& aPrivateFolder) {
  std::wstring movedTo;
  DWORD error = 0;
  Retry(aMayWait ? kProgramMoveRetries : TRetryLimits{1, 0, false}, [&] {
    movedTo = aPrivateFolder.MoveIn(aPart, error);
    // Any other refusal (another volume, no private folder) does not pass.
    return movedTo.empty() && error == ERROR_SHARING_VIOLATION ? aoFailedMayPass : aoDone;
  });
  LogUninstallerPart(aPart, movedTo, error);
  if (movedTo.empty()) return false;
  ScheduleTreeForRestart(movedTo);
  return true;
}

}  // namespace

void TakeOffUninstaller(const TUninstallerParts& aParts, const std::wstring& aProductFolder,
                        TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome) {
  if (aParts.Empty()) return;
  // The program's file is held by nothing that waiting clears but a scanner;
  // a language folder that does not move whole has a file held in it, which
  // the next step takes on its own.
  MoveOut(aParts.Program, true, aPrivateFolder);
  if (DirectoryExists(aParts.LanguageFolder)) MoveOut(aParts.LanguageFolder, false, aPrivateFolder);
  TakeOffLeftovers(aProductFolder, {}, aPrivateFolder, aOutcome);
}
