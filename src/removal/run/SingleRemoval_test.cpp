// The one-at-a-time lock, through the entry probe: the real entry, units and
// lock, with a removal that touches nothing ("/fail:removed" would say so if
// it ran where it must not).
#include <gtest/gtest.h>

#include "Handles.h"
#include "common/ProductFixture_test.h"
#include "ScopeExit.h"
#include "run/SingleRemoval.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"
#include "common/uRemovalRun.h"

namespace {

std::wstring Probe(const std::wstring& aArguments) {
  return L"\"" + TestBinFolder() + L"entry-probe.exe\" " + aArguments;
}

// Whether a run holds the lock now: the file cannot be opened for reading.
bool LockHeld() {
  TOwnedKernelHandle file(
      CreateFileW(RemovalLockPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr));
  return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

// Any program may create an object of any kind under any name in the
// system's object namespace, the lock's old name among them; none of them
// matters to the lock.
TEST(SingleRemoval, NoObjectUnderAnyNameKeepsARemovalFromRunning) {
  struct TCase {
    const char* Kind;
    const wchar_t* Name;
    // The real program removes the installed product under the object, where
    // earlier releases ended every removal with 1603 and touched nothing.
    bool WholeRemoval = false;
  };
  const TCase cases[] = {
      {"mutex", L"Global\\Corvane Suite removal"},  // held, as a run of earlier releases held it
      {"event", L"Global\\Corvane Suite removal", true},
      {"semaphore", L"Global\\Corvane Suite removal"},
      {"mutex", L"Local\\Corvane Suite removal"},
      {"event", L"Global\\Corvane Suite removal.lock"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Kind) + " " + ToNarrow(c.Name));
    TOwnedKernelHandle object;
    if (std::string(c.Kind) == "mutex") object.Reset(CreateMutexW(nullptr, TRUE, c.Name));
    if (std::string(c.Kind) == "event") object.Reset(CreateEventW(nullptr, TRUE, FALSE, c.Name));
    if (std::string(c.Kind) == "semaphore") object.Reset(CreateSemaphoreW(nullptr, 0, 1, c.Name));
    ASSERT_TRUE(object);
    EXPECT_EQ(RunAndWait(Probe(L"/quiet")), 0u);
    if (c.WholeRemoval) {
      CleanProduct();
      TScopeExit clean([] { CleanProduct(); });
      InstallProduct();
      EXPECT_EQ(RunAndWait(L"\"" + ProductFolder() + L"uninstall.exe\" /quiet"), 0u);
      ExpectProductGone();
    }
  }

  // What an ordinary user can do with the lock file itself: open it for its
  // attributes, which no sharing rule counts.
  EXPECT_EQ(RunAndWait(Probe(L"/quiet")), 0u);  // the file is there from now on
  TOwnedKernelHandle attributes(CreateFileW(RemovalLockPath().c_str(), FILE_READ_ATTRIBUTES, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(attributes);
  EXPECT_EQ(RunAndWait(Probe(L"/quiet")), 0u);
}

TEST(SingleRemoval, ARunThatWasKilledLeavesTheLockToTheNext) {
  {
    TProgramRun killed(Probe(L"/quiet /sleep:60000"));
    ASSERT_TRUE(WaitUntil(LockHeld));
    TProgramRun second(Probe(L"/quiet"));
    EXPECT_EQ(second.WaitForExit(), 1618u);
  }  // ended here
  EXPECT_TRUE(WaitUntil([] { return !LockHeld(); }));
  EXPECT_EQ(RunAndWait(Probe(L"/quiet")), 0u);
}

TEST(SingleRemoval, ALockThatCannotBeHadEndsWith1603AndSaysNothingWasRemoved) {
  TTempFolder elsewhere;
  const std::string victim = "someone else's file\r\n";
  WriteTextFile(elsewhere / L"victim.txt", victim);
  const std::wstring lock = RemovalLockPath();
  DeleteFileW(lock.c_str());
  struct TCase {
    const char* Case;
    bool (*Plant)(const std::wstring& aLock, const std::wstring& aElsewhere);
    bool (*Remove)(const std::wstring& aLock);
  };
  const TCase cases[] = {
      {"a folder in the lock's place", [](const std::wstring& aLock, const std::wstring&) {
         return CreateDirectoryW(aLock.c_str(), nullptr) != FALSE;
       }, [](const std::wstring& aLock) { return RemoveDirectoryW(aLock.c_str()) != FALSE; }},
      {"a link to a file elsewhere", [](const std::wstring& aLock, const std::wstring& aElsewhere) {
         return PlantFileLink(aLock, aElsewhere + L"victim.txt");
       }, RemoveFileLink},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    ASSERT_TRUE(c.Plant(lock, elsewhere.Path()));
    TProgramRun run(Probe(L"/fail:removed"));
    HWND dialog = run.WaitForWindow(L"#32770");
    ASSERT_NE(dialog, nullptr);
    const std::wstring text = ChildTexts(dialog).at(0);
    EXPECT_EQ(text.rfind(rs_setup_LockError.str() + L"System Error.  Code: ", 0), 0u) << ToNarrow(text);
    PressButton(dialog, ChildTexts(dialog).at(1));
    EXPECT_EQ(run.WaitForExit(), 1603u);
    EXPECT_TRUE(c.Remove(lock));
  }
  EXPECT_EQ(ReadTextFile(elsewhere / L"victim.txt"), victim);
  EXPECT_EQ(RunAndWait(Probe(L"/quiet")), 0u);
}
