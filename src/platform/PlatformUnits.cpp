#include "PlatformUnits.h"

#include "Picture.h"
#include "SysUtils.h"

void SysUtils_Initialization() {
  RegisterResourceString(&SOSError, L"SOSError");
  RegisterResourceString(&SInvalidFormat, L"SInvalidFormat");
  RegisterResourceString(&SResNotFound, L"SResNotFound");
  RegisterResourceString(&SInvalidImage, L"SInvalidImage");
}
