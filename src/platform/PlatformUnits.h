// Start-up of the platform's own units: registers its translatable texts.
#pragma once

void SysUtils_Initialization();
