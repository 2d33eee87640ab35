/*
 * Gives the unit its start and end hooks, both empty.
 */
#include "uCommon.h"

void uCommon_Initialization() {}

void uCommon_Finalization() {}
