// The program's entry as one fixed sequence (see Uninstall.cpp for the program
// itself). The removal step is a parameter so that a test program can run the
// very same sequence with a removal that fails on purpose.
#pragma once

#include <functional>

#include "RemovalOutcome.h"

// The code Windows' own installer returns for a fatal error during removal.
inline constexpr int kExitFailure = 1603;
// The code Windows' own installer returns when the removal is done but a
// restart finishes it.
inline constexpr int kExitRestartRequired = 3010;

// The removal itself: RemoveProduct, then RegisterUninstall(false), then the
// check that nothing of the product remains (RemovalRun.cpp). Raises, its
// message ending with what remains, when a part could not be taken off.
TRemovalOutcome RemoveProductAndEntry();

// Runs the units' start-up, the entry's steps and the units' shutdown.
// Returns 0 after a removal or the early exit, kExitRestartRequired after a
// removal that a restart finishes, kExitFailure after a failure that was
// shown to the user.
int RunEntry(const std::function<TRemovalOutcome()>& aRemoval = RemoveProductAndEntry);
