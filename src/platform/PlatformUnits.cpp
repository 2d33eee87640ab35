#include "PlatformUnits.h"

#include "ComObj.h"
#include "Objects.h"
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
  RegisterResourceString(&SOleError, L"SOleError");
}
