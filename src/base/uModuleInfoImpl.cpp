#include "uModuleInfoImpl.h"

void uModuleInfoImpl_Initialization() {}

void uModuleInfoImpl_Finalization() {}
