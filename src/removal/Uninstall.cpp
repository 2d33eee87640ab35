// Uninstall: takes the server product off this machine. Exit code 0 after a
// completed removal or the early exit, 1603 after a failure it reported.
#include <windows.h>

#include "Entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunEntry(); }
