// Uninstall: takes the server product off this machine. Exit code 0 after a
// completed removal or the early exit, 3010 after a removal that a restart
// finishes, 1603 after a failure it reported.
#include <windows.h>

#include "Entry.h"
#include "LibrarySearch.h"
#include "SelfRemoval.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  LimitLibrarySearchToSystemFolder();
  // The helper copy that takes off the uninstaller after a removal runs none
  // of the entry: no units, no window, no second removal.
  if (IsSelfRemovalHelperRun()) return RunSelfRemovalHelper();
  return RunEntry();
}
