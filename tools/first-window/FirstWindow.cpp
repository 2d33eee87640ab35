// Times two programs from process start to their first visible top-level
// window, in pairs, each first every other pair, and prints the times and
// the ratio pair by pair with its median and spread. Figures only: it never
// fails on a time.
//
//   first-window PAIRS "OURS COMMAND LINE" "FLOOR COMMAND LINE"
//
// The clock starts just before the process is created and stops when a
// top-level window of that process is visible, looked for every millisecond.
// Each program then runs to its end (at most a minute) before the next starts,
// so that no two overlap.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TSearch {
  DWORD ProcessId;
  bool Found;
};

BOOL CALLBACK LookAtWindow(HWND aWindow, LPARAM aSearch) {
  auto* search = reinterpret_cast<TSearch*>(aSearch);
  DWORD processId = 0;
  GetWindowThreadProcessId(aWindow, &processId);
  if (processId != search->ProcessId || !IsWindowVisible(aWindow)) return TRUE;
  search->Found = true;
  return FALSE;
}

// Milliseconds from the start of aCommandLine to its first visible top-level
// window; negative when it ended without showing one.
double TimeToFirstWindow(const std::wstring& aCommandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring commandLine = aCommandLine;
  const TClock::time_point start = TClock::now();
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "cannot start %ls: %lu\n", aCommandLine.c_str(), GetLastError());
    std::exit(1);
  }
  double shown = -1;
  TSearch search{process.dwProcessId, false};
  for (;;) {
    EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found) {
      shown = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
      break;
    }
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
  }
  if (WaitForSingleObject(process.hProcess, 60 * 1000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown;
}

double Median(std::vector<double> aValues) {
  std::sort(aValues.begin(), aValues.end());
  const size_t middle = aValues.size() / 2;
  return aValues.size() % 2 ? aValues[middle] : (aValues[middle - 1] + aValues[middle]) / 2;
}

}  // namespace

int wmain(int aCount, wchar_t** aArguments) {
  if (aCount != 4) {
    std::fprintf(stderr, "first-window PAIRS \"OURS\" \"FLOOR\"\n");
    return 2;
  }
  const int pairs = std::max(1, _wtoi(aArguments[1]));
  const std::wstring ours = aArguments[2], floor = aArguments[3];
  // The first run of each reads everything from disk.
  TimeToFirstWindow(ours);
  TimeToFirstWindow(floor);
  std::vector<double> ourTimes, floorTimes, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    double ourTime, floorTime;
    if (pair % 2 == 0) {
      ourTime = TimeToFirstWindow(ours);
      floorTime = TimeToFirstWindow(floor);
    } else {
      floorTime = TimeToFirstWindow(floor);
      ourTime = TimeToFirstWindow(ours);
    }
    if (ourTime < 0 || floorTime < 0) {
      std::printf("pair %d: a program ended without a visible window\n", pair + 1);
      continue;
    }
    ourTimes.push_back(ourTime);
    floorTimes.push_back(floorTime);
    ratios.push_back(ourTime / floorTime);
  }
  if (ratios.empty()) return 1;
  std::string list;
  char figure[32];
  for (double ratio : ratios) {
    std::snprintf(figure, sizeof(figure), " %.2f", ratio);
    list += figure;
  }
  std::printf("first visible window, %zu pairs in alternating order\n", ratios.size());
  std::printf("ours   %6.0f ms median (%.0f to %.0f)\n", Median(ourTimes),
              *std::min_element(ourTimes.begin(), ourTimes.end()), *std::max_element(ourTimes.begin(), ourTimes.end()));
  std::printf("floor  %6.0f ms median (%.0f to %.0f)\n", Median(floorTimes),
              *std::min_element(floorTimes.begin(), floorTimes.end()),
              *std::max_element(floorTimes.begin(), floorTimes.end()));
  std::printf("ratio ours/floor  %.2f median, %.2f to %.2f (pairs:%s)\n", Median(ratios),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
              list.c_str());
  return 0;
}
