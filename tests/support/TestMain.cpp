#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "Handles.h"

namespace {

// Watches that the program's standard output still names what it named at the
// start. The results are printed there, so a test that closes a handle it does
// not own, and hits that one, silences every later failure while the exit code
// and the XML stay right. The test after which it changed is named on the
// standard error, every later failure is told there, and the run fails.
class TStandardOutputWatch : public testing::EmptyTestEventListener {
public:
  TStandardOutputWatch() {
    // Windows 10 and Wine have the comparison; without it nothing is watched.
    FCompare = reinterpret_cast<TCompareObjectHandles>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CompareObjectHandles")));
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE copy = nullptr;
    if (FCompare && output && output != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
      FAtStart.Reset(copy);
  }

  bool Lost() const { return FLost; }

  void OnTestPartResult(const testing::TestPartResult& aResult) override {
    if (!FLost || !aResult.failed()) return;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "[  FAILED  ] %s.%s\n%s:%d: %s\n", test ? test->test_suite_name() : "",
                 test ? test->name() : "", aResult.file_name() ? aResult.file_name() : "", aResult.line_number(),
                 aResult.message());
    std::fflush(stderr);
  }

  void OnTestEnd(const testing::TestInfo& aTest) override {
    if (FLost || !FAtStart || FCompare(GetStdHandle(STD_OUTPUT_HANDLE), FAtStart.Get())) return;
    FLost = true;
    std::fprintf(stderr,
                 "[  FAILED  ] %s.%s closed the standard output or made it name something else (a handle closed "
                 "that was not its own): the later failures are told here\n",
                 aTest.test_suite_name(), aTest.name());
    std::fflush(stderr);
  }

private:
  using TCompareObjectHandles = BOOL(WINAPI*)(HANDLE, HANDLE);
  TCompareObjectHandles FCompare = nullptr;
  TOwnedKernelHandle FAtStart;
  bool FLost = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto* watch = new TStandardOutputWatch;  // the listeners' list owns it
  testing::UnitTest::GetInstance()->listeners().Append(watch);
  const int result = RUN_ALL_TESTS();
  return result != 0 ? result : watch->Lost() ? 1 : 0;
}
