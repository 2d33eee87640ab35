#include "PlatformUnits.h"

#include "SysUtils.h"

void SysUtils_Initialization() {
  RegisterResourceString(&SOSError, L"SOSError");
  RegisterResourceString(&SInvalidFormat, L"SInvalidFormat");
  RegisterResourceString(&SFCreateErrorEx, L"SFCreateErrorEx");
  RegisterResourceString(&SFWriteErrorEx, L"SFWriteErrorEx");
}
