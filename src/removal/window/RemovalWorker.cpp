#include "window/RemovalWorker.h"

#include <windows.h>

#include <process.h>

#include <exception>

#include "Application.h"
#include "Handles.h"
#include "ScopeExit.h"
#include "SysUtils.h"

namespace {

struct TWork {
  const std::function<void()>& Work;
  std::exception_ptr Failure;
};

unsigned __stdcall WorkerMain(void* aWork) {
  auto* work = static_cast<TWork*>(aWork);
  try {
    work->Work();
  } catch (...) {
    work->Failure = std::current_exception();
  }
  return 0;
}

}  // namespace

void RunWhileHandlingMessages(const std::function<void()>& aWork) {
  TWork work{aWork, nullptr};
  // The C runtime's own thread start, so that the runtime's per-thread state
  // is set up for the code the removal runs.
  TOwnedKernelHandle thread(
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkerMain, &work, 0, nullptr)));
  if (!thread) RaiseLastOSError(GetLastError());
  // The thread uses what lies on this stack, so this function never leaves,
  // not even by a failure of its own, before the thread has ended. No ceiling
  // here: every wait of the removal itself is bounded.
  TScopeExit join([&thread] { WaitForSingleObject(thread.Get(), INFINITE); });

  const HANDLE handles[] = {thread.Get()};
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + 1) {
      Application().ProcessMessages();
    } else {
      break;  // the work has ended (or there is nothing left to wait with; the join waits)
    }
  }
  WaitForSingleObject(thread.Get(), INFINITE);
  if (work.Failure) std::rethrow_exception(work.Failure);
}
