// The log writer list and the line formatter.
#pragma once

void BaseLog_Initialization();
void BaseLog_Finalization();
