#include "BaseInterfaces.h"

void BaseInterfaces_Initialization() {}

void BaseInterfaces_Finalization() {}
