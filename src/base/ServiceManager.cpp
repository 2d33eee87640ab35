#include "ServiceManager.h"

#include <mutex>
#include <utility>

#include "Handles.h"

namespace {

SC_HANDLE OpenManager() { return OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT); }

// The handle is closed when the program ends, after every thread that used it.
struct TSharedManager {
  std::mutex Lock;
  TOwnedServiceHandle Handle;
  TServiceManagerOpener Opener = OpenManager;
};

TSharedManager& Shared() {
  static TSharedManager shared;
  return shared;
}

}  // namespace

SC_HANDLE SharedServiceManager() {
  TSharedManager& shared = Shared();
  DWORD error = ERROR_SUCCESS;
  {
    // Held while opening: a second caller waits for this connection instead
    // of binding one of its own.
    std::lock_guard<std::mutex> lock(shared.Lock);
    if (shared.Handle) return shared.Handle.Get();
    shared.Handle.Reset(shared.Opener());
    if (shared.Handle) return shared.Handle.Get();
    error = GetLastError();
  }
  // Set again after the lock's release, which may use the thread's last error.
  SetLastError(error);
  return nullptr;
}

TServiceManagerOpener SetServiceManagerOpener(TServiceManagerOpener aOpener) {
  TSharedManager& shared = Shared();
  std::lock_guard<std::mutex> lock(shared.Lock);
  shared.Handle.Reset();
  return std::exchange(shared.Opener, aOpener ? aOpener : OpenManager);
}
