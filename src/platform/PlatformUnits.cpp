#include "PlatformUnits.h"

#include "ComObj.h"
#include "IniFiles.h"
#include "Objects.h"
#include "Picture.h"
#include "Registry.h"
#include "SysUtils.h"

void SysUtils_Initialization() {
  RegisterResourceString(&SOSError, L"SOSError");
  RegisterResourceString(&SInvalidFormat, L"SInvalidFormat");
  RegisterResourceString(&SRegSetDataFailed, L"SRegSetDataFailed");
  RegisterResourceString(&SFCreateErrorEx, L"SFCreateErrorEx");
  RegisterResourceString(&SFWriteErrorEx, L"SFWriteErrorEx");
  RegisterResourceString(&SIntfCastError, L"SIntfCastError");
  RegisterResourceString(&SAbstractError, L"SAbstractError");
  RegisterResourceString(&SIniFileWriteError, L"SIniFileWriteError");
  RegisterResourceString(&SResNotFound, L"SResNotFound");
  RegisterResourceString(&SInvalidImage, L"SInvalidImage");
  RegisterResourceString(&SOleError, L"SOleError");
}
