// The base library's tests run with its units started as the program starts
// them, in the program's order, and shut down in reverse when the tests end.
#include <gtest/gtest.h>

#include <memory>

#include "BaseFoldersWin.h"
#include "BaseInterfaces.h"
#include "BaseLog.h"
#include "BaseLogger.h"
#include "PlatformUnits.h"
#include "Units.h"
#include "uCRC.h"
#include "uCommon.h"
#include "uConstAndTypes.h"
#include "uErrors.h"
#include "uModuleInfoImpl.h"

namespace {

const TUnit kBaseUnits[] = {
    {"SysUtils", SysUtils_Initialization, nullptr},
    {"BaseInterfaces", BaseInterfaces_Initialization, BaseInterfaces_Finalization},
    {"BaseFoldersWin", BaseFoldersWin_Initialization, BaseFoldersWin_Finalization},
    {"uErrors", nullptr, uErrors_Finalization},
    {"uConstAndTypes", uConstAndTypes_Initialization, uConstAndTypes_Finalization},
    {"uCRC", uCRC_Initialization, uCRC_Finalization},
    {"uModuleInfoImpl", uModuleInfoImpl_Initialization, uModuleInfoImpl_Finalization},
    {"uCommon", uCommon_Initialization, uCommon_Finalization},
    {"BaseLogger", BaseLogger_Initialization, BaseLogger_Finalization},
    {"BaseLog", BaseLog_Initialization, BaseLog_Finalization},
};

class TBaseUnitsEnvironment : public testing::Environment {
public:
  void SetUp() override { FRun = std::make_unique<TUnitsRun>(kBaseUnits); }
  void TearDown() override { FRun.reset(); }

private:
  std::unique_ptr<TUnitsRun> FRun;
};

const auto* const GEnvironment = testing::AddGlobalTestEnvironment(new TBaseUnitsEnvironment);

}  // namespace
