// Taking services off: the overall bound on the waits, and which services
// still listed afterwards a restart takes off. Real stand-in services.
#include "steps/Services.h"

#include <gtest/gtest.h>

#include "Handles.h"
#include "common/ProductFixture_test.h"
#include "Removal.h"
#include "RaisedError_test.h"
#include "common/RunLog.h"
#include "ScopeExit.h"
#include "ServiceManager.h"
#include "StandInServices.h"
#include "SysUtils.h"

namespace {

const std::wstring kMainExe = L"Pavlar.exe";

// A handle of the test's own to the service, which keeps a deleted service
// listed until it is closed.
TOwnedServiceHandle OpenForDeletion(const std::wstring& aName) {
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  return TOwnedServiceHandle(OpenServiceW(manager.Get(), aName.c_str(), DELETE | SERVICE_QUERY_STATUS));
}

// Test double: the manager refused, as only a real Windows refuses it (Wine
// lets every program open it).
SC_HANDLE RefusedManager() {
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

}  // namespace

TEST(ServiceRemoval, WithoutTheManagerEachStepGivesItsOwnAnswerAndALaterStepTriesAgain) {
  // A service that is there, so that a step that could reach the manager
  // would answer otherwise.
  TStandInService kept(kMainExe, UniqueServiceName(L"Unreached"));
  const std::vector<std::wstring> names = {kept.Name(), UniqueServiceName(L"Missing")};
  SetServiceManagerOpener(RefusedManager);
  TScopeExit restore([] { SetServiceManagerOpener(nullptr); });

  const TRaisedError raised = RaisedError([&] { StopAndDeleteServices(names); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raised.Message, L"Не удалось удалить службу " + kept.Name() + L".\r\n" +
                                EOSError(ERROR_ACCESS_DENIED).Message());
  EXPECT_EQ(ServiceStateText(kept.Name().c_str()), L"cannot be looked at, " + SystemErrorText(ERROR_ACCESS_DENIED));
  // Nothing can be shown gone, and nothing shown marked for deletion.
  EXPECT_EQ(ServicesStillListed(names), names);
  EXPECT_EQ(ServicesMarkedForDeletion(names, 0), std::vector<std::wstring>());
  EXPECT_FALSE(RegisteredCommandLine(kept.Name()).empty()) << "nothing was touched";

  // The refusal was not kept: once the manager opens, the same steps reach it.
  SetServiceManagerOpener(nullptr);
  EXPECT_EQ(ServiceStateText(kept.Name().c_str()), L"stopped");
  EXPECT_EQ(ServicesStillListed(names), std::vector<std::wstring>{kept.Name()});
  StopAndDeleteServices(names);
  EXPECT_TRUE(WaitForServiceGone(kept.Name()));
}

TEST(ServiceRemoval, AServiceThatNeverSettlesIsGivenUpOnAtTheOverallLimitAndStays) {
  // Its checkpoint advances every 250 ms for ten minutes: never a quiet spell
  // of a second, so only the overall limit ends the wait.
  TStandInService service(kMainExe, UniqueServiceName(L"EndlessStop"), L"/slowstop:600000");
  ASSERT_TRUE(StartServiceAndWait(service.Name()));

  const TRaisedError raised = RaisedError([&] { StopAndDeleteServices({service.Name()}, {1000, 3000}); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raised.Message, L"Не удалось удалить службу " + service.Name() + L".\r\nСлужба " + service.Name() +
                                L" не отвечает: состояние «ожидает остановки» длится дольше 3 с.");
  // Not stopped, so not deleted.
  EXPECT_EQ(ServiceCurrentState(service.Name()), static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_EQ(ServicesMarkedForDeletion({service.Name()}, 0), std::vector<std::wstring>());
}

TEST(ServiceRemoval, AServiceThatProgressesInTimeIsStoppedAndDeleted) {
  // Three seconds of steady progress, within both limits.
  TStandInService service(kMainExe, UniqueServiceName(L"SlowStop"), L"/slowstop:3000");
  ASSERT_TRUE(StartServiceAndWait(service.Name()));
  StopAndDeleteServices({service.Name()}, {1000, 10000});
  EXPECT_TRUE(WaitForServiceGone(service.Name()));
}

TEST(ServiceRemoval, OnlyAServiceMarkedForDeletionWaitsForTheRestart) {
  // Three services: one deleted while the test holds it open, one listed as
  // installed, never deleted, and one that does not exist.
  TStandInService held(kMainExe, UniqueServiceName(L"Held")), kept(kMainExe, UniqueServiceName(L"Kept"));
  const std::wstring missing = UniqueServiceName(L"Missing");
  TOwnedServiceHandle handle = OpenForDeletion(held.Name());
  ASSERT_TRUE(handle);
  ASSERT_TRUE(DeleteService(handle.Get()));
  const std::vector<std::wstring> names = {held.Name(), kept.Name(), missing};

  EXPECT_EQ(ServicesStillListed(names), (std::vector<std::wstring>{held.Name(), kept.Name()}));
  EXPECT_EQ(ServicesMarkedForDeletion(names, 500), std::vector<std::wstring>{held.Name()});
  EXPECT_FALSE(RegisteredCommandLine(kept.Name()).empty()) << "the check changes nothing";

  // Once the last handle is closed the deleted one goes, and the wait sees it go.
  handle.Reset();
  EXPECT_EQ(ServicesMarkedForDeletion(names, 5000), std::vector<std::wstring>());
  EXPECT_EQ(ServicesStillListed(names), std::vector<std::wstring>{kept.Name()});
}

TEST(ServiceRemoval, AProductServiceListedWithoutTheMarkIsNamedAmongWhatRemains) {
  // The sentinel as a run that never deleted it leaves it: whatever the
  // outcome says a restart takes off, it is still there.
  CleanProduct();
  TStandInService sentinel(L"PavlarSentinel.exe", L"");
  TRemovalOutcome outcome;
  outcome.ServicesDeletedAtRestart = ServicesMarkedForDeletion({L"Pavlar82", L"Pavlar82Sentinel"}, 0);
  EXPECT_TRUE(outcome.ServicesDeletedAtRestart.empty());
  EXPECT_FALSE(outcome.RestartRequired());
  EXPECT_EQ(RemainingParts(ProductOnThisMachine(), outcome), std::vector<std::wstring>{L"служба Pavlar82Sentinel"});
}
