/*
 * Ties each unit's name to its start-up and shutdown functions in one constant table, and hands
 * that table out as a view. A null function means the unit has no step in that direction: SysUtils
 * has no shutdown, and uErrors has no start-up.
 */
#include "ProgramUnits.h"

#include "BaseFoldersWin.h"
#include "BaseInterfaces.h"
#include "BaseLog.h"
#include "BaseLogger.h"
#include "LangTranslator.h"
#include "PlatformUnits.h"
#include "fmSetupComplite.h"
#include "frmSetupLogo.h"
#include "uCRC.h"
#include "uCommon.h"
#include "uConstAndTypes.h"
#include "uErrors.h"
#include "uModuleInfoImpl.h"
#include "uRemovalRun.h"
#include "uSetup.h"
#include "uSetupFunc.h"

std::span<const TUnit> ProgramUnits() {
  // Static, because the returned span only points at these rows and must stay valid after the
  // call. One list serves both directions, so moving a row changes its place in start-up and in
  // shutdown alike.
  static const TUnit units[] = {
      {"SysUtils", SysUtils_Initialization, nullptr},
      {"LangTranslator", LangTranslator_Initialization, LangTranslator_Finalization},
      {"BaseInterfaces", BaseInterfaces_Initialization, BaseInterfaces_Finalization},
      {"BaseFoldersWin", BaseFoldersWin_Initialization, BaseFoldersWin_Finalization},
      // The error unit has no start-up of its own; listed here so that its
      // catalogue is freed after the constants unit that fills it.
      {"uErrors", nullptr, uErrors_Finalization},
      {"uConstAndTypes", uConstAndTypes_Initialization, uConstAndTypes_Finalization},
      {"uCRC", uCRC_Initialization, uCRC_Finalization},
      {"uModuleInfoImpl", uModuleInfoImpl_Initialization, uModuleInfoImpl_Finalization},
      {"uCommon", uCommon_Initialization, uCommon_Finalization},
      {"BaseLogger", BaseLogger_Initialization, BaseLogger_Finalization},
      {"BaseLog", BaseLog_Initialization, BaseLog_Finalization},
      {"uSetup", uSetup_Initialization, uSetup_Finalization},
      {"uSetupFunc", uSetupFunc_Initialization, uSetupFunc_Finalization},
      {"frmSetupLogo", frmSetupLogo_Initialization, frmSetupLogo_Finalization},
      {"fmSetupComplite", fmSetupComplite_Initialization, fmSetupComplite_Finalization},
      {"uRemovalRun", uRemovalRun_Initialization, uRemovalRun_Finalization},
  };
  // The span takes its length from the array, so a new row needs no count kept in step.
  return units;
}
