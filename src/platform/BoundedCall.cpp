#include "BoundedCall.h"

#include <atomic>
#include <memory>
#include <utility>

#include "Handles.h"

namespace {

// After the limit the worker's I/O is cancelled; this long more is given for
// the cancelled call to come back before the worker is left to itself.
constexpr DWORD kCancelGraceMs = 500;

enum TJobState : int { jsPending, jsRunning, jsDone, jsAbandoned };

struct TJob {
  std::function<DWORD()> Call;
  std::atomic<int> State{jsPending};
  std::atomic<bool> GivenUp{false};
  DWORD Result = ERROR_SUCCESS;
};

// The test double seam's state; read under its lock by each call.
SRWLOCK GStandInLock = SRWLOCK_INIT;
std::function<void()> GStandIn;
std::optional<DWORD> GStandInLimitMs;

// One worker thread, handed one job at a time. The thread keeps its own
// reference, so a worker left behind with a call that never came back stays
// valid until that call ends.
class TWorker {
public:
  static std::shared_ptr<TWorker> Start() {
    auto worker = std::make_shared<TWorker>();
    auto* own = new std::shared_ptr<TWorker>(worker);
    worker->FThread.Reset(CreateThread(nullptr, 64 * 1024, Run, own, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!worker->FThread) {
      delete own;
      return nullptr;
    }
    return worker;
  }

  void Post(std::shared_ptr<TJob> aJob) {
    AcquireSRWLockExclusive(&FLock);
    FJob = std::move(aJob);
    ReleaseSRWLockExclusive(&FLock);
    WakeAllConditionVariable(&FChanged);
  }

  // Whether aJob ended within aMs.
  bool Await(const TJob& aJob, DWORD aMs) {
    const ULONGLONG deadline = GetTickCount64() + aMs;
    AcquireSRWLockExclusive(&FLock);
    while (aJob.State.load() != jsDone) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) break;
      SleepConditionVariableSRW(&FChanged, &FLock, static_cast<DWORD>(deadline - now), 0);
    }
    ReleaseSRWLockExclusive(&FLock);
    return aJob.State.load() == jsDone;
  }

  void CancelIo() { CancelSynchronousIo(FThread.Get()); }

  // Ends the thread once it is done with what it runs now.
  void Retire() {
    AcquireSRWLockExclusive(&FLock);
    FQuit = true;
    ReleaseSRWLockExclusive(&FLock);
    WakeAllConditionVariable(&FChanged);
  }

private:
  static DWORD WINAPI Run(void* aOwn) {
    std::unique_ptr<std::shared_ptr<TWorker>> own(static_cast<std::shared_ptr<TWorker>*>(aOwn));
    TWorker& worker = **own;
    for (;;) {
      AcquireSRWLockExclusive(&worker.FLock);
      while (!worker.FJob && !worker.FQuit) SleepConditionVariableSRW(&worker.FChanged, &worker.FLock, INFINITE, 0);
      std::shared_ptr<TJob> job = std::move(worker.FJob);
      ReleaseSRWLockExclusive(&worker.FLock);
      if (!job) return 0;
      int pending = jsPending;
      if (!job->State.compare_exchange_strong(pending, jsRunning)) continue;  // given up before it started
      job->Result = job->Call();
      AcquireSRWLockExclusive(&worker.FLock);
      job->State.store(jsDone);
      ReleaseSRWLockExclusive(&worker.FLock);
      WakeAllConditionVariable(&worker.FChanged);
    }
  }

  SRWLOCK FLock = SRWLOCK_INIT;
  CONDITION_VARIABLE FChanged = CONDITION_VARIABLE_INIT;
  std::shared_ptr<TJob> FJob;
  bool FQuit = false;
  TOwnedKernelHandle FThread;
};

// One worker for the process, and one bounded call at a time: the calls
// come from the removal's one sequence of steps, and a caller on another
// thread waits at most one call's bound. The worker is never ended with a
// thread (a thread's end runs under the loader's lock, where no other thread
// may end); the process's end takes it.
SRWLOCK GCallLock = SRWLOCK_INIT;
std::shared_ptr<TWorker> GWorker;

}  // namespace

DWORD CallWithinLimit(const std::function<DWORD()>& aCall, DWORD aLimitMs) {
  auto job = std::make_shared<TJob>();
  AcquireSRWLockShared(&GStandInLock);
  std::function<void()> standIn = GStandIn;
  if (standIn && GStandInLimitMs) aLimitMs = *GStandInLimitMs;
  ReleaseSRWLockShared(&GStandInLock);
  if (standIn) {
    job->Call = [standIn, aCall, raw = job.get()] {
      standIn();
      // Given up while the stand-in waited: the caller may have closed what the call uses.
      return raw->GivenUp.load() ? kBoundedCallHeldError : aCall();
    };
  } else {
    job->Call = aCall;
  }

  AcquireSRWLockExclusive(&GCallLock);
  struct TRelease {
    ~TRelease() { ReleaseSRWLockExclusive(&GCallLock); }
  } release;
  std::shared_ptr<TWorker>& worker = GWorker;
  if (!worker) worker = TWorker::Start();
  // Never a call without its bound: where no thread can be started to run
  // it, the entry counts as held, as one past its limit does.
  if (!worker) return kBoundedCallHeldError;
  worker->Post(job);
  if (worker->Await(*job, aLimitMs)) return job->Result;

  job->GivenUp.store(true);
  int pending = jsPending;
  if (!job->State.compare_exchange_strong(pending, jsAbandoned)) {
    worker->CancelIo();
    // A call that came back after all keeps its result, unless the cancel
    // is what ended it.
    if (worker->Await(*job, kCancelGraceMs))
      return job->Result == ERROR_OPERATION_ABORTED ? kBoundedCallHeldError : job->Result;
  }
  worker->Retire();
  worker.reset();
  return kBoundedCallHeldError;
}

void SetBoundedCallStandIn(std::function<void()> aStandIn, std::optional<DWORD> aLimitMs) {
  AcquireSRWLockExclusive(&GStandInLock);
  GStandIn = std::move(aStandIn);
  GStandInLimitMs = aLimitMs;
  ReleaseSRWLockExclusive(&GStandInLock);
}
