#include "UninstallerRemoval.h"

#include <windows.h>

#include "FolderEntries.h"
#include "Leftovers.h"
#include "RemovalLog.h"
#include "Retry.h"
#include "SysUtils.h"

namespace {

// A scanner may hold the program's file for a moment, without delete sharing,
// as it looks at a program that runs; this much waiting outlasts that.
constexpr TRetryLimits kProgramMoveRetries{20, 100, false};

// Moves the program's file into the private folder and schedules it there;
// false when the system refuses the move.
bool MoveOut(const std::wstring& aProgram, TPrivateFolder& aPrivateFolder) {
  std::wstring movedTo;
  DWORD error = 0;
  Retry(kProgramMoveRetries, [&] {
    // Opened where no link stands on its path, and moved through that handle.
    const TOwnedKernelHandle program = OpenWithoutLinks(aProgram, DELETE, false, error);
    if (program) movedTo = aPrivateFolder.MoveIn(program.Get(), aProgram, error);
    // Any other refusal (another volume, no private folder) does not pass.
    return movedTo.empty() && error == ERROR_SHARING_VIOLATION ? aoFailedMayPass : aoDone;
  });
  LogUninstallerPart(aProgram, movedTo, error);
  if (movedTo.empty()) return false;
  ScheduleTreeForRestart(movedTo);
  return true;
}

}  // namespace

void TakeOffUninstaller(const TUninstallerParts& aParts, const std::wstring& aProductFolder,
                        TPrivateFolder& aPrivateFolder, TRemovalOutcome& aOutcome) {
  if (aParts.Empty()) return;
  // A program file that cannot move is found by the step below, like the
  // language folder: nothing holds its files any more, so they go at once,
  // and one that another program holds is a leftover like any other.
  MoveOut(aParts.Program, aPrivateFolder);
  TakeOffLeftovers(aProductFolder, {}, aPrivateFolder, aOutcome);
}
