#include "ServiceControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "Handles.h"
#include "RaisedError_test.h"
#include "ResourceStrings.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "uSetup.h"

namespace {

// No stand-in service left behind by an earlier run or by this one.
class TServiceEnvironment : public testing::Environment {
public:
  void SetUp() override { RemoveStandInServices(); }
  void TearDown() override { RemoveStandInServices(); }
};
// Registered services outlive the process that made them, so the cleanup runs before the first
// test as well as after the last. The initializer runs before main, and the test framework takes
// ownership of the object: it must not be deleted here.
testing::Environment* const GServiceEnvironment = testing::AddGlobalTestEnvironment(new TServiceEnvironment);

const std::wstring MainExe = L"Pavlar.exe";
const std::wstring SentinelExe = L"PavlarSentinel.exe";

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending. For "1234 deleted" and " deleted" the sizes are 12 and 8, so the comparison
// starts at index 4.
bool EndsWith(const std::wstring& aText, const std::wstring& aEnd) {
  return aText.size() >= aEnd.size() && aText.compare(aText.size() - aEnd.size(), aEnd.size(), aEnd) == 0;
}

}  // namespace

// The eight messages must stand next to each other in the registry in this order; other strings
// may come before or after them, so the check starts at the first one's identifier.
TEST(uSetup, RegistersItsMessagesInOrder) {
  const std::pair<const TResourceString*, std::wstring> expected[] = {
      {&rs_err_ServiceStartError, L"rs_err_ServiceStartError"},
      {&rs_err_ServiceNotFound, L"rs_err_ServiceNotFound"},
      {&rs_err_FileNotExist, L"rs_err_FileNotExist"},
      {&rs_err_FileBlocked, L"rs_err_FileBlocked"},
      {&rs_err_ServiceNotResponding, L"rs_err_ServiceNotResponding"},
      {&rs_err_ServiceWaitTooLong, L"rs_err_ServiceWaitTooLong"},
      {&rs_setup_ServiceStartPending, L"rs_setup_ServiceStartPending"},
      {&rs_setup_ServiceStopPending, L"rs_setup_ServiceStopPending"},
  };
  std::vector<TRegisteredString> registered = RegisteredStrings();
  auto first = std::find_if(registered.begin(), registered.end(),
                            [](const TRegisteredString& r) { return r.Ident == L"rs_err_ServiceStartError"; });
  // If the identifier is missing, first equals end and the difference is 0, which fails here
  // before the loop can index past the end. The cast keeps the comparison between signed values.
  ASSERT_GE(registered.end() - first, static_cast<std::ptrdiff_t>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    // Compares addresses: the registry must refer to the very string object the code uses, not to
    // one with the same text.
    EXPECT_EQ(first[i].ResString, expected[i].first) << ToNarrow(expected[i].second);
    EXPECT_EQ(first[i].Ident, expected[i].second);
  }
  EXPECT_STREQ(rs_err_ServiceStartError.c_str(), L"Не удалось запустить службу.");
  EXPECT_STREQ(rs_err_FileBlocked.c_str(), L"Файл недоступен или заблокирован.\r\n");
}

// In the third row the leading quote opens the path, each doubled quote yields one quote, and the
// lone quote after c.exe closes it, so -x is dropped. The fifth row never closes its quote and
// keeps even the leading one. The sixth does not start with a quote, so those inside mean nothing.
// In the seventh the second quote is followed by a space, hence closes an empty path.
TEST(ServiceControl, DequotesARegisteredCommandLine) {
  const struct {
    const wchar_t* Registered;
    const wchar_t* Path;
  } cases[] = {
      {L"\"C:\\Program Files\\Keepcase\\Pavlar.exe\" /name:x /hold:y", L"C:\\Program Files\\Keepcase\\Pavlar.exe"},
      {L"\"C:\\Keepcase\\Pavlar.exe\"", L"C:\\Keepcase\\Pavlar.exe"},
      {L"\"C:\\a \"\"b\"\" c.exe\" -x", L"C:\\a \"b\" c.exe"},
      {L"C:\\Keepcase\\Pavlar.exe /name:x", L"C:\\Keepcase\\Pavlar.exe /name:x"},
      {L"\"C:\\Keepcase\\Pavlar.exe /name:x", L"\"C:\\Keepcase\\Pavlar.exe /name:x"},
      {L"C:\\Keep\"case\\Pavlar.exe\" x", L"C:\\Keep\"case\\Pavlar.exe\" x"},
      {L"\"\" x", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(DequotedCommandLine(c.Registered), c.Path) << ToNarrow(c.Registered);
}

TEST(ServiceControl, OpensTheProductPairByNameAndTakesTheirPaths) {
  TStandInService main(MainExe, L""), sentinel(SentinelExe, L"");
  TServiceControl control;
  // Two values mean no connection: null after a failed attempt, NoServiceHandle when none is held.
  // Both have to be ruled out.
  EXPECT_NE(control.SvcManager, 0u);
  EXPECT_NE(control.SvcManager, NoServiceHandle);
  EXPECT_FALSE(control.Installed());
  EXPECT_EQ(control.SvcHandle, NoServiceHandle);
  EXPECT_EQ(control.SvcSentinelHandle, NoServiceHandle);

  // A path set by hand gives way to the registered one once the service is opened, as the FileName
  // check below shows.
  control.SetFileName(L"C:\\elsewhere\\Pavlar.exe");
  control.SetName(L"Pavlar82");
  ASSERT_TRUE(control.Installed());
  // Kept as text now, because setting the sentinel's name closes this handle and opens the main
  // service anew.
  std::wstring firstHandle = std::to_wstring(control.SvcHandle);
  EXPECT_EQ(control.SvcSentinelHandle, NoServiceHandle);
  control.SetSentinelName(L"Pavlar82Sentinel");

  EXPECT_TRUE(control.Installed());
  EXPECT_NE(control.SvcHandle, NoServiceHandle);
  EXPECT_NE(control.SvcSentinelHandle, NoServiceHandle);
  EXPECT_EQ(control.FileName(), main.ExePath());
  EXPECT_EQ(control.SentinelFileName(), sentinel.ExePath());
  EXPECT_EQ(control.State(), ssStoped);
  // Two opens of the main service, one for each name set, leave two lines: the first marked as
  // closed, the second still bare because its handle is open.
  ASSERT_EQ(control.SL.size(), 2u);
  EXPECT_EQ(control.SL[0], firstHandle + L" deleted");
  EXPECT_EQ(control.SL[1], std::to_wstring(control.SvcHandle));
}

TEST(ServiceControl, TakesAQuotedPathBareAndAnUnquotedOneWhole) {
  const struct {
    const wchar_t* Role;
    const wchar_t* Registration;
    // Whether FileName is expected to be the entire registered text, arguments included, instead
    // of the bare path.
    bool Whole;
  } cases[] = {{L"Quoted", L"/slowstop:10", false}, {L"Unquoted", L"/unquoted /slowstop:10", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Role));
    TStandInService service(MainExe, UniqueServiceName(c.Role), c.Registration);
    std::wstring registered = RegisteredCommandLine(service.Name());
    std::wstring arguments = L" /name:" + service.Name() + L" /slowstop:10";
    // Confirms the registered text first, so that the comparison below rests on a known form. The
    // /unquoted switch shapes the registration and does not appear among the arguments.
    ASSERT_EQ(registered, (c.Whole ? service.ExePath() : L"\"" + service.ExePath() + L"\"") + arguments);

    TServiceControl control;
    control.SetName(service.Name());
    EXPECT_EQ(control.FileName(), c.Whole ? registered : service.ExePath());
  }
}

TEST(ServiceControl, StateFollowsTheServiceUntilItIsDisabled) {
  TStandInService service(MainExe, UniqueServiceName(L"State"));
  TServiceControl control;
  EXPECT_EQ(control.State(), ssUnknown);

  control.SetName(service.Name());
  EXPECT_EQ(control.State(), ssStoped);
  ASSERT_TRUE(StartServiceAndWait(service.Name()));
  EXPECT_EQ(control.State(), ssRunning);

  // The start type is read when the service is opened, not at each look.
  SetRegisteredStartType(service.Name(), SERVICE_DISABLED);
  EXPECT_EQ(control.State(), ssRunning);
  // Setting the same name again still reopens the service, and with that reads the start type
  // anew.
  control.SetName(service.Name());
  EXPECT_EQ(control.State(), ssDisabled);

  // Disabled but running: the process is live and holds its files, so a stop
  // stops it all the same. Only State speaks of the start type.
  control.Stop();
  // Asks the system directly: State reads ssDisabled whether the process runs or not, so it could
  // not show that the stop worked.
  EXPECT_EQ(ServiceCurrentState(service.Name()), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(control.State(), ssDisabled);
}

TEST(ServiceControl, AStartTheSystemRefusesRaisesItsErrorAtOnce) {
  // A disabled service: the system refuses to start it, the first attempt is the last.
  TStandInService service(MainExe, UniqueServiceName(L"Refused"));
  SetRegisteredStartType(service.Name(), SERVICE_DISABLED);
  TServiceControl control;
  control.SetName(service.Name());
  ASSERT_EQ(control.State(), ssDisabled);

  ULONGLONG started = GetTickCount64();
  TRaisedError raised = RaisedError([&] { control.Start(); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
  EXPECT_EQ(raised.Code, static_cast<DWORD>(ERROR_SERVICE_DISABLED));
  EXPECT_EQ(raised.Message, OSErrorMessage(ERROR_SERVICE_DISABLED));
  EXPECT_LT(GetTickCount64() - started, 2000u) << "no further attempts, no waiting";
  EXPECT_EQ(service.Starts(), 0);
  EXPECT_EQ(ServiceCurrentState(service.Name()), static_cast<DWORD>(SERVICE_STOPPED));
}

// The enum's order is not the system's: SERVICE_RUNNING is 4, while 4 in TServiceState is
// ssPaused. A plain cast would therefore give wrong states, and the table pins each code along
// with values just outside the range 1 to 7.
TEST(ServiceControl, EveryStateOfTheSystemHasItsOwnValue) {
  const struct {
    DWORD System;
    TServiceState State;
  } cases[] = {
      {SERVICE_STOPPED, ssStoped},
      {SERVICE_START_PENDING, ssStartPending},
      {SERVICE_STOP_PENDING, ssStopPending},
      {SERVICE_RUNNING, ssRunning},
      {SERVICE_CONTINUE_PENDING, ssContinuePending},
      {SERVICE_PAUSE_PENDING, ssPausedPending},
      {SERVICE_PAUSED, ssPaused},
      {0, ssUnknown},
      {8, ssUnknown},
      {0xFFFFFFFF, ssUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceStateOf(c.System), c.State) << c.System;

  // The two pending states a stand-in can be held in, as State reads them.
  TStandInService starting(MainExe, UniqueServiceName(L"Starting"), L"/startpending");
  TStandInService stopping(MainExe, UniqueServiceName(L"Stopping"), L"/stoppending");
  // Must be running first, since a stopped service cannot be sent a stop control.
  ASSERT_TRUE(StartServiceAndWait(stopping.Name()));
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  TOwnedServiceHandle start(OpenServiceW(manager.Get(), starting.Name().c_str(), SERVICE_START));
  TOwnedServiceHandle stop(OpenServiceW(manager.Get(), stopping.Name().c_str(), SERVICE_STOP));
  ASSERT_TRUE(StartServiceW(start.Get(), 0, nullptr));
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(stop.Get(), SERVICE_CONTROL_STOP, &status));
  start.Reset();
  stop.Reset();
  // The first element spells out its type because the list's element type is deduced from it; the
  // second, a bare pair of braces, takes on the same type.
  for (const auto& [service, state] : {std::pair<const TStandInService*, TServiceState>{&starting, ssStartPending},
                                       {&stopping, ssStopPending}}) {
    ASSERT_TRUE(WaitForServiceState(service->Name(), state == ssStartPending ? SERVICE_START_PENDING
                                                                             : SERVICE_STOP_PENDING));
    TServiceControl control;
    control.SetName(service->Name());
    EXPECT_EQ(control.State(), state) << ToNarrow(service->Name());
  }
}

TEST(ServiceControl, StartStartsAStoppedServiceOnly) {
  TStandInService main(MainExe, UniqueServiceName(L"Main")), sentinel(SentinelExe, UniqueServiceName(L"Sentinel"));
  TServiceControl control;
  control.SetName(main.Name());
  control.SetSentinelName(sentinel.Name());

  control.Start();
  EXPECT_EQ(control.State(), ssRunning);
  EXPECT_EQ(ServiceCurrentState(main.Name()), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(main.Starts(), 1);
  EXPECT_EQ(ServiceCurrentState(sentinel.Name()), static_cast<DWORD>(SERVICE_STOPPED));

  control.Start();  // running: nothing is sent, nothing is raised
  EXPECT_EQ(main.Starts(), 1);
}

// Here the system accepts every start request but the service does not come up, so Start tries
// again until its ten attempts are spent and raises its own message, not an OS error. A request
// the system refuses ends at the first attempt instead, as the next test shows.
TEST(ServiceControl, StartGivesUpAfterTenAttempts) {
  TStandInService service(MainExe, UniqueServiceName(L"FailStart"), L"/failstart");
  TServiceControl control;
  control.SetName(service.Name());

  TRaisedError raised = RaisedError([&] { control.Start(); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raised.Message, L"Не удалось запустить службу.");
  EXPECT_EQ(service.Starts(), 10);
}

TEST(ServiceControl, StartRaisesARefusedRequestAtOnce) {
  // The process ends before it reports anything; Wine's manager then refuses
  // the request itself with 1053.
  TStandInService service(MainExe, UniqueServiceName(L"ExitEarly"), L"/exitearly");
  TServiceControl control;
  control.SetName(service.Name());

  TRaisedError raised = RaisedError([&] { control.Start(); });
  EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
  EXPECT_EQ(raised.Code, static_cast<DWORD>(ERROR_SERVICE_REQUEST_TIMEOUT));
  EXPECT_EQ(raised.Message, OSErrorMessage(ERROR_SERVICE_REQUEST_TIMEOUT));
  EXPECT_EQ(service.Starts(), 1) << "no second attempt";
  EXPECT_EQ(control.State(), ssStoped);
}

TEST(ServiceControl, StopStopsTheRunningPair) {
  TStandInService main(MainExe, UniqueServiceName(L"Main")), sentinel(SentinelExe, UniqueServiceName(L"Sentinel"));
  ASSERT_TRUE(StartServiceAndWait(main.Name()));
  ASSERT_TRUE(StartServiceAndWait(sentinel.Name()));
  TServiceControl control;
  control.SetName(main.Name());
  control.SetSentinelName(sentinel.Name());

  control.Stop();
  EXPECT_EQ(ServiceCurrentState(main.Name()), static_cast<DWORD>(SERVICE_STOPPED));
  // Stop waits for the main service but merely asks the sentinel to stop, so the sentinel may need
  // a moment longer and is waited for here.
  EXPECT_TRUE(WaitForServiceState(sentinel.Name(), SERVICE_STOPPED));
  EXPECT_TRUE(control.Installed());
}

// The sentinel is asked to stop along with a running main service; with the main service already
// stopped, no request goes to it.
TEST(ServiceControl, StoppedMainServiceLeavesItsRunningSentinelAlone) {
  TStandInService main(MainExe, UniqueServiceName(L"Main")), sentinel(SentinelExe, UniqueServiceName(L"Sentinel"));
  ASSERT_TRUE(StartServiceAndWait(sentinel.Name()));
  TServiceControl control;
  control.SetName(main.Name());
  control.SetSentinelName(sentinel.Name());

  auto started = std::chrono::steady_clock::now();
  control.Stop();
  auto paused = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(ServiceCurrentState(sentinel.Name()), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_GE(paused, std::chrono::milliseconds(100));  // the pause comes also when nothing was stopped

  // Only marked for deletion: it goes once its process ends.
  control.Uninstall();
  EXPECT_TRUE(WaitForServiceGone(main.Name()));
  EXPECT_EQ(ServiceCurrentState(sentinel.Name()), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST(ServiceControl, MissingSentinelLeavesTheMainServiceToItself) {
  TStandInService main(MainExe, UniqueServiceName(L"Main"));
  TServiceControl control;
  control.SetName(main.Name());
  control.SetSentinelName(UniqueServiceName(L"NoSuchSentinel"));
  EXPECT_TRUE(control.Installed());
  EXPECT_EQ(control.SvcSentinelHandle, NoServiceHandle);
  EXPECT_EQ(control.SentinelFileName(), L"");

  control.Start();
  EXPECT_EQ(control.State(), ssRunning);
  control.Stop();
  EXPECT_EQ(ServiceCurrentState(main.Name()), static_cast<DWORD>(SERVICE_STOPPED));

  // Started again so that Uninstall has to stop a running main service itself, with no sentinel
  // handle to work with.
  ASSERT_TRUE(StartServiceAndWait(main.Name()));
  control.Uninstall();
  EXPECT_TRUE(WaitForServiceGone(main.Name()));
  EXPECT_FALSE(control.Installed());
  EXPECT_EQ(control.FileName(), main.ExePath());
}

TEST(ServiceControl, RefusedStopRaisesTheOSError) {
  const struct {
    const wchar_t* Behaviour;
    DWORD Code;
  } cases[] = {
      {L"/refusestop", ERROR_INVALID_SERVICE_CONTROL},  // stop not accepted: 1052
      {L"/hangstop", ERROR_SERVICE_REQUEST_TIMEOUT},    // handler never returns: 1053 once the manager gives up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Behaviour));
    TStandInService service(MainExe, UniqueServiceName(L"Refuses"), c.Behaviour);
    ASSERT_TRUE(StartServiceAndWait(service.Name()));
    TServiceControl control;
    control.SetName(service.Name());

    TRaisedError raised = RaisedError([&] { control.Stop(); });
    EXPECT_EQ(raised.Kind, TRaisedError::rkOSError);
    EXPECT_EQ(raised.Code, c.Code);
    EXPECT_EQ(raised.Message, OSErrorMessage(c.Code));
    // A stop that raises leaves the service open, so the caller can look at its state or try
    // again.
    EXPECT_TRUE(control.Installed());
  }
}

// Runs with the real ceiling and so takes at least 30 s. The message gives the ceiling in whole
// seconds: 30000 ms becomes 30.
TEST(ServiceControl, StopGivesUpOnAServiceStuckInStopPending) {
  TStandInService service(MainExe, UniqueServiceName(L"StopPending"), L"/stoppending");
  ASSERT_TRUE(StartServiceAndWait(service.Name()));
  TServiceControl control;
  control.SetName(service.Name());

  ULONGLONG started = GetTickCount64();
  TRaisedError raised = RaisedError([&] { control.Stop(); });
  ULONGLONG waited = GetTickCount64() - started;
  EXPECT_EQ(raised.Kind, TRaisedError::rkPlain);
  EXPECT_EQ(raised.Message,
            L"Служба " + service.Name() + L" не отвечает: состояние «ожидает остановки» не изменилось за 30 с.");
  EXPECT_GE(waited, ServiceWaitCeilingMs);
  EXPECT_LT(waited, 2 * ServiceWaitCeilingMs);
  EXPECT_EQ(control.State(), ssStopPending);
}

// The stop takes three times the ceiling in all, but only a quarter of it passes between two
// checkpoints. A wait that measured from its start rather than from the last progress would give
// up after 1 s.
TEST(ServiceControl, WaitsAsLongAsThePendingServiceShowsProgress) {
  // Checkpoints every 250 ms for 3 s, against a ceiling of 1 s between them.
  TStandInService service(MainExe, UniqueServiceName(L"SlowStop"), L"/slowstop:3000");
  ASSERT_TRUE(StartServiceAndWait(service.Name()));
  TServiceControl control;
  control.SetWaitCeiling(1000);
  control.SetName(service.Name());

  control.Stop();
  EXPECT_EQ(control.State(), ssStoped);
}

namespace {

// A test double of the waits' clock: each pause between two reads of the
// state lasts its 20 ms of real time, so that the service gets on, but passes
// five seconds on this clock. A few seconds of a real service then stand for
// minutes of waiting.
struct TFastClock {
  ULONGLONG Now = 0;
  // The functions capture this, so the object must stay in place and alive for as long as a wait
  // may call them.
  TWaitClock Clock() {
    return {[this] { return Now; }, [this](DWORD aMilliseconds) {
              Sleep(aMilliseconds);
              // Advances by a fixed step whatever pause was asked for: about 12 pauses of 20 ms
              // fit between two checkpoints 250 ms apart, which makes some 60 s on this clock.
              Now += 5000;
            }};
  }
};

}  // namespace

// The installer's starts and stops wait as the service control manager does:
// a server that keeps showing progress is not cut short, however long it
// takes (the removal's two-minute limit is not the toolkit's).
TEST(ServiceControl, StartAndStopWaitAsLongAsTheServiceShowsProgress) {
  const struct {
    const wchar_t* Behaviour;  // checkpoints every 250 ms for 3 s
    bool Start;
  } cases[] = {{L"/slowstart:3000", true}, {L"/slowstop:3000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Behaviour));
    TStandInService service(MainExe, UniqueServiceName(L"Slow"), c.Behaviour);
    if (!c.Start) {
      ASSERT_TRUE(StartServiceAndWait(service.Name()));
    }
    TServiceControl control;
    TFastClock clock;
    control.SetWaitClock(clock.Clock());
    // The default ceiling would not do: 30 s on this clock pass after 6 pauses, about 120 ms of
    // real time, before the next checkpoint is due.
    control.SetWaitCeiling(100000);  // 250 ms between checkpoints: at most some 60 s on this clock
    control.SetName(service.Name());

    if (c.Start)
      control.Start();
    else
      control.Stop();
    // Passing 120000 takes 25 pauses of 5000, about half a second of real time at 20 ms each, so a
    // service that needs 3 s gets well beyond it.
    EXPECT_GT(clock.Now, ULONGLONG{ServiceWaitLimitMs}) << "the wait lasted longer than the removal's limit";
    EXPECT_EQ(control.State(), c.Start ? ssRunning : ssStoped);
  }
}

TEST(ServiceControl, StartGivesUpOnAServiceStuckInStartPending) {
  TStandInService service(MainExe, UniqueServiceName(L"StartPending"), L"/startpending");
  TServiceControl control;
  control.SetWaitCeiling(2000);
  control.SetName(service.Name());

  TRaisedError raised = RaisedError([&] { control.Start(); });
  EXPECT_NE(raised.Kind, TRaisedError::rkOSError);
  EXPECT_EQ(raised.Message,
            L"Служба " + service.Name() + L" не отвечает: состояние «ожидает запуска» не изменилось за 2 с.");
  // A start that hangs is not tried again: the wait's error ends Start at once, unlike a start
  // that fails.
  EXPECT_EQ(service.Starts(), 1);
}

TEST(ServiceControl, UninstallDeletesThePairAndKeepsTheirPaths) {
  TStandInService main(MainExe, L""), sentinel(SentinelExe, L"");
  ASSERT_TRUE(StartServiceAndWait(main.Name()));
  ASSERT_TRUE(StartServiceAndWait(sentinel.Name()));
  TServiceControl control;
  control.SetName(L"Pavlar82");
  control.SetSentinelName(L"Pavlar82Sentinel");

  control.Uninstall();
  // Deletion marks a service, and it disappears once its process has ended and its last handle is
  // closed; hence a wait and not a single look.
  EXPECT_TRUE(WaitForServiceGone(L"Pavlar82"));
  EXPECT_TRUE(WaitForServiceGone(L"Pavlar82Sentinel"));
  EXPECT_FALSE(control.Installed());
  EXPECT_EQ(control.State(), ssUnknown);
  EXPECT_EQ(control.SvcHandle, NoServiceHandle);
  EXPECT_EQ(control.SvcSentinelHandle, NoServiceHandle);
  // Uninstall reconnects to the manager after closing the services, so the object can open
  // services again.
  EXPECT_NE(control.SvcManager, NoServiceHandle);
  EXPECT_NE(control.SvcManager, 0u);
  EXPECT_EQ(control.FileName(), main.ExePath());
  EXPECT_EQ(control.SentinelFileName(), sentinel.ExePath());
  EXPECT_TRUE(EndsWith(control.SL.back(), L" deleted"));
}

TEST(ServiceControl, ChangeStartTypeSetsItAndLeavesTheObjectClosed) {
  TStandInService service(MainExe, UniqueServiceName(L"StartType"));
  TServiceControl control;
  control.SetName(service.Name());
  const struct {
    TStartType StartType;
    DWORD Registered;
  } cases[] = {{stAuto, SERVICE_AUTO_START}, {stDisabled, SERVICE_DISABLED}, {stManual, SERVICE_DEMAND_START}};
  // The first change starts from an open object, the others from a closed one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.StartType);
    control.ChangeStartType(c.StartType);
    EXPECT_EQ(RegisteredStartType(service.Name()), c.Registered);
    EXPECT_FALSE(control.Installed());
    EXPECT_TRUE(EndsWith(control.SL.back(), L" deleted"));
  }
  control.Start();  // closed: nothing happens until something reopens it
  EXPECT_EQ(service.Starts(), 0);
  // SetName opened the first handle and the first change used it; the second and third change each
  // opened one of their own, and Start on the closed object added none.
  EXPECT_EQ(control.SL.size(), 3u);
}

TEST(ServiceControl, ClosedManagerOpensNothing) {
  TStandInService service(MainExe, UniqueServiceName(L"Manager"));
  TServiceControl control;
  control.SetName(service.Name());
  ASSERT_TRUE(control.Installed());

  // Closing the manager closes the service with it, which marks the one line in SL.
  control.DestroySvcManager();
  EXPECT_EQ(control.SvcManager, NoServiceHandle);
  EXPECT_EQ(control.SvcHandle, NoServiceHandle);
  EXPECT_EQ(control.SL.size(), 1u);
  EXPECT_TRUE(EndsWith(control.SL.back(), L" deleted"));
  // Without a manager the name is accepted but nothing can be opened, and no error is raised; the
  // state reads ssUnknown.
  control.SetName(service.Name());
  EXPECT_FALSE(control.Installed());
  EXPECT_EQ(control.State(), ssUnknown);

  control.CreateSvcManager();
  control.SetName(service.Name());
  EXPECT_TRUE(control.Installed());
}
