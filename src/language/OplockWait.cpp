#include "OplockWait.h"

#include <utility>

namespace {

TOplockOpener GOpen = OpenInFolderWithoutWaiting;

constexpr TRetryLimits kOneAttempt{1, 0, false};

}  // namespace

// An open that met a lock has had the system tell its holder to let go; the
// next try passes once it has.
TOwnedKernelHandle OpenAsWaitSays(TOplockWait& aWait, HANDLE aFolder, std::wstring_view aName, ACCESS_MASK aAccess,
                                  DWORD aShare, TOpenDisposition aDisposition, bool aDirectory, DWORD& aError) {
  TOwnedKernelHandle handle;
  const bool ended = Retry(aWait == owBounded ? kOplockWait : kOneAttempt, [&] {
    handle = GOpen(aFolder, aName, aAccess, aShare, aDisposition, aDirectory, aError, nullptr);
    return handle || aError != kErrorOplockBreakInProgress ? aoDone : aoFailedMayPass;
  });
  if (!ended) aWait = owNever;
  return handle;
}

TOplockOpener SetOplockOpener(TOplockOpener aOpener) {
  return std::exchange(GOpen, aOpener ? aOpener : OpenInFolderWithoutWaiting);
}
