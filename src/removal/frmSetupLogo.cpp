/*
 * Both functions are empty, so calling them in any order changes nothing.
 */
#include "frmSetupLogo.h"

void frmSetupLogo_Initialization() {}

void frmSetupLogo_Finalization() {}
