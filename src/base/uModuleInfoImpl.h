// The module-information service.
#pragma once

void uModuleInfoImpl_Initialization();
void uModuleInfoImpl_Finalization();
