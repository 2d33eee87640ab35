// Uninstall: takes the server product off this machine, shown or unattended;
// its exit codes are listed in ExitCodes.h.
#include <windows.h>

#include "run/Entry.h"
#include "LibrarySearch.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  LimitLibrarySearchToSystemFolder();
  return RunEntry();
}
