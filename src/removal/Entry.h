// The program's entry as one fixed sequence (see Uninstall.cpp for the program
// itself). The removal step is a parameter so that a test program can run the
// very same sequence with a removal that fails on purpose.
#pragma once

#include <functional>

// The code Windows' own installer returns for a fatal error during removal.
inline constexpr int kExitFailure = 1603;

// The removal itself: RemoveProduct, then RegisterUninstall(false).
void RemoveProductAndEntry();

// Runs the units' start-up, the entry's steps and the units' shutdown.
// Returns 0 after a removal or the early exit, kExitFailure after a failure
// that was shown to the user.
int RunEntry(const std::function<void()>& aRemoval = RemoveProductAndEntry);
