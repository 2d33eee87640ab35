#include "BaseLogger.h"

void BaseLogger_Initialization() {}

void BaseLogger_Finalization() {}
