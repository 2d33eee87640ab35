#include "steps/UninstallerParts.h"

#include <windows.h>

#include "BaseLogFile.h"
#include "FolderEntries.h"
#include "FolderTree.h"
#include "LongPaths.h"
#include "OpenInFolder.h"
#include "Retry.h"
#include "SysUtils.h"
#include "common/RunLog.h"
#include "steps/Leftovers.h"

namespace {

// A scanner may hold the program's file for a moment, without delete sharing,
// as it looks at a program that runs; this much waiting outlasts that.
constexpr TRetryLimits kProgramMoveRetries{20, 100, false};

// One of the uninstaller's own parts moved into the private folder, or, with
// an empty aMovedTo, left in place for the reason aMoveError.
void LogUninstallerPart(const std::wstring& aPart, const std::wstring& aMovedTo, DWORD aMoveError) {
  if (aMovedTo.empty())
    LogStep(llWarning, L"Uninstaller", OrdinaryPath(aPart) + L": cannot be moved out of the product folder (" +
                                           SystemErrorText(aMoveError) + L")");
  else
    LogStep(llInfo, L"Uninstaller", OrdinaryPath(aPart) + L": moved to " + OrdinaryPath(aMovedTo));
}

// Moves the program's file into the private folder and schedules it there,
// where nobody else may change the way to it; returns the refusal, in the
// run's words, where someone may (the file then waits there unscheduled).
std::wstring MoveOut(const std::wstring& aProgram, TPrivateFolder& aPrivateFolder) {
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
  if (movedTo.empty()) return {};
  const TOpenFolder way = WhoMayChangeWayTo(movedTo);
  if (!way.Open()) {
    ScheduleTreeForRestart(movedTo);
    return {};
  }
  return RefuseToSchedule(movedTo, false, way);
}

// A program file that cannot move is found by the leftovers' look, like the
// language folder: nothing holds its files any more, so they go at once, and
// one that another program holds is a leftover like any other.
std::wstring TakeOffUninstaller(TRemovalRun& aRun) {
  const TUninstallerParts& parts = aRun.Product.Uninstaller;
  if (parts.Empty()) return {};
  const std::wstring refused = MoveOut(parts.Program, aRun.PrivateFolder);
  TakeOffLeftovers(aRun.Product.Folder, {}, aRun.PrivateFolder, aRun.Outcome);
  if (!refused.empty()) throw Exception(refused);
  return {};
}

}  // namespace

TKeepUninstaller::TKeepUninstaller(const TUninstallerParts& aParts) {
  if (aParts.Empty()) return;
  VisitFolderTree(aParts.LanguageFolder, [this](const std::wstring& aPath, unsigned long aAttributes) {
    if (aAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    // Never waiting on another program's opportunistic lock: such a file is
    // not kept, and the removal goes on.
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle file = OpenInFolderWithoutWaiting(nullptr, L"\\??\\" + ExtendedLengthPath(aPath).substr(4),
                                                         GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, odOpen,
                                                         false, error);
    if (file) FHeld.push_back(std::move(file));
  });
}

const TRemovalStep kUninstallerStep{nullptr, TakeOffUninstaller, nullptr};
