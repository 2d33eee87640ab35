// The leveled logger and its unit lock.
#pragma once

void BaseLogger_Initialization();
void BaseLogger_Finalization();
