#include "BoundedCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "FolderEntries.h"
#include "Handles.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

// Test double: Wine has no oplocks. A call that the system holds up until an
// oplock's owner lets go stands as a read from a pipe that nobody writes to:
// synchronous I/O that waits until it is cancelled or a byte comes.
class TStalledCallDouble {
public:
  TStalledCallDouble() {
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    FRead.Reset(read);
    FWrite.Reset(write);
  }
  // Waits; the system's error that ended the wait, 0 when a byte came.
  DWORD Wait() const {
    char byte = 0;
    DWORD read = 0;
    return ReadFile(FRead.Get(), &byte, 1, &read, nullptr) ? ERROR_SUCCESS : GetLastError();
  }
  // Ends one wait, as an owner that lets go at last.
  void Release() const {
    DWORD written = 0;
    WriteFile(FWrite.Get(), "x", 1, &written, nullptr);
  }

private:
  TOwnedKernelHandle FRead, FWrite;
};

// Sets the seam's stand-in for the life of the object.
class TStandInScope {
public:
  TStandInScope(std::function<void()> aStandIn, std::optional<DWORD> aLimitMs) {
    SetBoundedCallStandIn(std::move(aStandIn), aLimitMs);
  }
  ~TStandInScope() { SetBoundedCallStandIn({}); }
};

}  // namespace

TEST(BoundedCall, ACallWithinItsLimitGivesItsOwnResult) {
  for (DWORD result : {DWORD{ERROR_SUCCESS}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SHARING_VIOLATION}}) {
    EXPECT_EQ(CallWithinLimit([result] { return result; }, 10000), result);
  }
  // The worker runs the call, not the caller's thread.
  const DWORD caller = GetCurrentThreadId();
  EXPECT_EQ(CallWithinLimit([caller] { return GetCurrentThreadId() == caller ? 1u : 0u; }), 0u);
}

// A caller that names no limit gets the one the removal's deletes and renames
// rely on: long enough for any file system, short enough that an owner who
// never answers costs the run seconds, not minutes. The stand-in keeps the
// caller's limit; the window around five seconds is for the machine's load.
TEST(BoundedCall, ACallOnTheDefaultLimitCountsAsHeldAfterFiveSeconds) {
  auto stalled = std::make_shared<TStalledCallDouble>();
  TStandInScope standIn([stalled] { stalled->Wait(); }, std::nullopt);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CallWithinLimit([] { return DWORD{ERROR_SUCCESS}; }), kBoundedCallHeldError);
  const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(taken.count(), 4500) << "held before the default limit";
  EXPECT_LE(taken.count(), 6000) << "held only well after the default limit";
}

// The stalled call's I/O is cancelled once the limit passes, and the call
// counts as held.
TEST(BoundedCall, ACallStalledInItsIoIsCancelledAtTheLimitAndCountsAsHeld) {
  auto stalled = std::make_shared<TStalledCallDouble>();
  auto ended = std::make_shared<std::atomic<DWORD>>(ERROR_IO_PENDING);
  EXPECT_EQ(CallWithinLimit(
                [stalled, ended] {
                  ended->store(stalled->Wait());
                  return ended->load();
                },
                300),
            kBoundedCallHeldError);
  EXPECT_TRUE(WaitUntil([&] { return ended->load() != ERROR_IO_PENDING; }, 5000)) << "the read was not cancelled";
  EXPECT_EQ(ended->load(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  // The next call has a worker that answers.
  EXPECT_EQ(CallWithinLimit([] { return DWORD{ERROR_SUCCESS}; }, 10000), static_cast<DWORD>(ERROR_SUCCESS));
}

// A wait that no cancel reaches: the caller goes on at the limit all the
// same, the worker is left to end on its own, and later calls get another.
TEST(BoundedCall, AWaitNoCancelReachesIsLeftBehindAndTheNextCallGetsAFreshWorker) {
  auto release = std::make_shared<TOwnedKernelHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto ran = std::make_shared<std::atomic<bool>>(false);
  EXPECT_EQ(CallWithinLimit(
                [release, ran] {
                  WaitForSingleObject(release->Get(), 30000);
                  ran->store(true);
                  return DWORD{ERROR_SUCCESS};
                },
                200),
            kBoundedCallHeldError);
  EXPECT_FALSE(ran->load()) << "the caller went on before the wait ended";
  EXPECT_EQ(CallWithinLimit([] { return DWORD{ERROR_ACCESS_DENIED}; }, 10000), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetEvent(release->Get());
  EXPECT_TRUE(WaitUntil([&] { return ran->load(); }, 5000));
}

// The delete of a folder's entry runs within the bound: an entry whose
// disposition the system holds up stays, held, and one it does not goes.
TEST(BoundedCall, TheDeleteOfAnEntryThatTheSystemHoldsUpCountsAsHeldAndTheEntryStays) {
  TTempFolder temp;
  const std::wstring file = temp / L"watched.txt";
  WriteTextFile(file, "kept while the owner of its lock does not answer");
  auto stalled = std::make_shared<TStalledCallDouble>();
  TDeleteForm form;
  auto deleteEntry = [&] {
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle entry = OpenWithoutLinks(file, DELETE | FILE_WRITE_ATTRIBUTES, false, error);
    EXPECT_TRUE(entry) << error;
    return entry ? DeleteOpenedFile(entry.Get(), 0, form) : error;
  };
  {
    TStandInScope standIn([stalled] { stalled->Wait(); }, 300);
    EXPECT_EQ(deleteEntry(), kBoundedCallHeldError);
  }
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(deleteEntry(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(FileExists(file));
}
