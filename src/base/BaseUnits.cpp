#include "BaseUnits.h"

#include "BaseFoldersWin.h"
#include "BaseInterfaces.h"
#include "BaseLog.h"
#include "BaseLogger.h"
#include "FolderTree.h"
#include "uCRC.h"
#include "uConstAndTypes.h"
#include "uErrors.h"
#include "uModuleInfoImpl.h"

// A unit whose shutdown would do nothing has none: the interface registry
// frees every registration with itself, and the error unit the catalogue.
// uCommon, which only gathers routines, has nothing to start or end.
std::span<const TUnit> BaseUnits() {
  static const TUnit units[] = {
      {"BaseInterfaces", BaseInterfaces_Initialization, BaseInterfaces_Finalization},
      {"BaseFoldersWin", BaseFoldersWin_Initialization, nullptr},
      // The error unit has no start-up of its own; listed here so that its
      // catalogue is freed after the constants unit that fills it.
      {"uErrors", nullptr, uErrors_Finalization},
      {"uConstAndTypes", uConstAndTypes_Initialization, nullptr},
      {"uCRC", uCRC_Initialization, nullptr},
      {"uModuleInfoImpl", uModuleInfoImpl_Initialization, nullptr},
      {"BaseLogger", BaseLogger_Initialization, BaseLogger_Finalization},
      {"BaseLog", BaseLog_Initialization, nullptr},
      {"FolderTree", FolderTree_Initialization, nullptr},
  };
  return units;
}
