// The interface registry: services registered and obtained by interface identifier.
#pragma once

void BaseInterfaces_Initialization();
void BaseInterfaces_Finalization();
