#include "uConstAndTypes.h"

#include "SysUtils.h"

void uConstAndTypes_Initialization() { SetDefaultSystemCodePage(1251); }

void uConstAndTypes_Finalization() {}
