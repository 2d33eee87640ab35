// The run's one connection to the service manager: shared by every caller and
// thread, and a failed open tried again by the next caller. The openers below
// count the real manager's connections; the failing one is a test double, as
// Wine never refuses the manager to an administrator.
#include "ServiceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Handles.h"
#include "ProgramPaths.h"
#include "ScopeExit.h"

namespace {

std::atomic<int> GOpened{0};
std::atomic<int> GRefusalsLeft{0};

// The system's manager, counted.
SC_HANDLE CountingOpener() {
  ++GOpened;
  // Slow enough that callers on other threads arrive while it opens.
  Sleep(50);
  return OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
}

// Test double: refuses as long as refusals are left, then opens the system's manager.
SC_HANDLE RefusingOpener() {
  ++GOpened;
  if (GRefusalsLeft-- > 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
}

void Use(TServiceManagerOpener aOpener) {
  GOpened = 0;
  SetServiceManagerOpener(aOpener);
}

}  // namespace

TEST(ServiceManager, EveryCallerOnEveryThreadSharesOneConnection) {
  Use(CountingOpener);
  TScopeExit restore([] { SetServiceManagerOpener(nullptr); });
  std::vector<SC_HANDLE> seen(8);
  std::vector<std::thread> threads;
  for (SC_HANDLE& handle : seen) threads.emplace_back([&handle] { handle = SharedServiceManager(); });
  for (std::thread& thread : threads) thread.join();

  ASSERT_NE(seen.front(), nullptr);
  for (SC_HANDLE handle : seen) EXPECT_EQ(handle, seen.front());
  EXPECT_EQ(SharedServiceManager(), seen.front());
  // The base library's own question goes through it too, and the connection works.
  EXPECT_EQ(GetServiceStatus(L"RpcSs"), SERVICE_RUNNING);
  TOwnedServiceHandle service(OpenServiceW(SharedServiceManager(), L"RpcSs", SERVICE_QUERY_STATUS));
  EXPECT_TRUE(service) << GetLastError();
  EXPECT_EQ(GOpened, 1);
}

TEST(ServiceManager, AFailedOpenIsNotKeptAndTheNextCallerTriesAgain) {
  GRefusalsLeft = 2;
  Use(RefusingOpener);
  TScopeExit restore([] { SetServiceManagerOpener(nullptr); });

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SharedServiceManager(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetServiceStatus(L"RpcSs"), -1);
  EXPECT_EQ(GOpened, 2);

  const SC_HANDLE opened = SharedServiceManager();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(GetServiceStatus(L"RpcSs"), SERVICE_RUNNING);
  EXPECT_EQ(SharedServiceManager(), opened);
  EXPECT_EQ(GOpened, 3);
}
