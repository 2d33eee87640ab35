#include "BaseLog.h"

void BaseLog_Initialization() {}

void BaseLog_Finalization() {}
