// Error-catalogue constants: the messages of the base library and the default code page.
#pragma once

void uConstAndTypes_Initialization();
void uConstAndTypes_Finalization();
