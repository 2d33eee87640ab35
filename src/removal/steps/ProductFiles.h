// The product's own files, deleted by name before its folder: a service
// process may still hold one for a while after its service stopped, so each
// is given up to 200 attempts with a pause after each.
#pragma once

#include "common/RemovalStep.h"

// Deletes each of the product's files that is there and logs what became of
// it; a file still held after its attempts is left for the folder's step and
// the leftovers.
extern const TRemovalStep kDeleteFilesStep;
