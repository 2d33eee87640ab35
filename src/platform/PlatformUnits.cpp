/*
 * Supplies a one-entry start-up list whose function registers the platform's resource strings
 * under their identifiers.
 */
#include "PlatformUnits.h"

#include "ComObj.h"
#include "IniFiles.h"
#include "Objects.h"
#include "Picture.h"
#include "Registry.h"
#include "SysUtils.h"

std::span<const TUnit> PlatformUnits() {
  static const TUnit units[] = {
      {"SysUtils", SysUtils_Initialization, nullptr},
  };
  return units;
}

void SysUtils_Initialization() {
  // Translation visits registered strings only, so one left out here keeps its built-in text.
  REGISTER_RESOURCE_STRINGS(SOSError, SInvalidFormat, SRegSetDataFailed, SRegDeleteValueFailed, SFCreateErrorEx, SFWriteErrorEx, SIntfCastError,
                            SAbstractError, SIniFileWriteError, SResNotFound, SInvalidImage, SOleError);
}
