#include "PlatformUnits.h"

#include "IniFiles.h"
#include "Picture.h"
#include "SysUtils.h"

void SysUtils_Initialization() {
  RegisterResourceString(&SOSError, L"SOSError");
  RegisterResourceString(&SInvalidFormat, L"SInvalidFormat");
  RegisterResourceString(&SFCreateErrorEx, L"SFCreateErrorEx");
  RegisterResourceString(&SIniFileWriteError, L"SIniFileWriteError");
  RegisterResourceString(&SResNotFound, L"SResNotFound");
  RegisterResourceString(&SInvalidImage, L"SInvalidImage");
}
