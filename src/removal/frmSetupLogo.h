// The splash window shown while the product is removed.
#pragma once

void frmSetupLogo_Initialization();
void frmSetupLogo_Finalization();
