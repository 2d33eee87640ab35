// Uninstall: takes the server product off this machine, shown or unattended;
// its exit codes are listed in Entry.h.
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
