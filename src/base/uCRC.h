// The CRC-64 table.
#pragma once

void uCRC_Initialization();
void uCRC_Finalization();
