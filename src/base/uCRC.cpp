#include "uCRC.h"

void uCRC_Initialization() {}

void uCRC_Finalization() {}
