// The program's entry as one fixed sequence (see Uninstall.cpp for the program
// itself). The removal step is a parameter so that a test program can run the
// very same sequence with a removal that fails on purpose.
#pragma once

#include <functional>

#include "common/RemovalOutcome.h"

// Runs the units' start-up, the entry's steps with the removal of Removal.h,
// and the units' shutdown, and returns one of the exit codes of ExitCodes.h.
int RunEntry();
// The same with aRemoval in the removal's place.
int RunEntry(const std::function<TRemovalOutcome()>& aRemoval);
