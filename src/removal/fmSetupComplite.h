// The completion dialog, registered for language-file generation.
#pragma once

void fmSetupComplite_Initialization();
void fmSetupComplite_Finalization();
