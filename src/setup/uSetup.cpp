#include "uSetup.h"

void uSetup_Initialization() {}

void uSetup_Finalization() {}
