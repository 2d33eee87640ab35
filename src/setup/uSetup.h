// The setup toolkit: service control, files, firewall and special folders.
#pragma once

void uSetup_Initialization();
void uSetup_Finalization();
