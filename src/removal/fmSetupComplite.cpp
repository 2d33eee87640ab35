/*
 * Start-up and shutdown here do nothing and keep no state.
 */
#include "fmSetupComplite.h"

void fmSetupComplite_Initialization() {}

void fmSetupComplite_Finalization() {}
