// keepcase-demo: the Windows side of the demo and of the removal benchmark.
//
//   keepcase-demo install [/stopped] [args...]
//                                          install the demo product from this program's folder;
//                                          args go to the main executable's self-registration,
//                                          /stopped leaves both services stopped
//   keepcase-demo report                   print what of the product is on the machine
//   keepcase-demo remains                  print what of the product remains, or "nothing"
//   keepcase-demo pending                  print the deletions scheduled for the next restart
//   keepcase-demo hold FILE                hold FILE (relative to the product folder) open, as a
//                                          program that uses it would, until ended (10 minutes at most)
//   keepcase-demo idle                     wait, doing nothing, until ended (10 minutes at most):
//                                          a program whose current folder or file a test chooses
//   keepcase-demo run [MARKER] [args...]   run the installed uninstall.exe, print its exit code
//                                          and time, and whether the product folder was gone when
//                                          it ended; create MARKER once its splash window shows
//   keepcase-demo bench [RUNS]             install and remove the product RUNS times and print
//                                          the removal's time beside the pauses it must take,
//                                          and the time of quiet removals with and without a log
//
// Output is plain ASCII: Wine turns other text on a pipe into question marks.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "DefaultLanguage.h"
#include "Handles.h"
#include "LangTranslator.h"
#include "MachineView.h"
#include "common/ProductConstants.h"
#include "ProductEntry.h"
#include "common/Product.h"
#include "Processes.h"
#include "ProgramPaths.h"
#include "SysUtils.h"

namespace {

std::wstring ProductFolder() { return GetSpecialFolder(CSIDL_PROGRAM_FILES_OF_PROGRAM) + kProductFolder; }

void Say(const std::wstring& aText) { std::printf("%s\n", ToNarrow(aText).c_str()); }

// Files of the product besides the executables: (relative path, content, attributes).
struct TDataFile {
  const wchar_t* Path;
  const char* Content;
  DWORD Attributes;
};
const TDataFile kDataFiles[] = {
    {L"libeay32.dll", "demo library\r\n", FILE_ATTRIBUTE_NORMAL},
    {L"ssleay32.dll", "demo library\r\n", FILE_ATTRIBUTE_NORMAL},
    {L"Data\\licenses.db", "demo licence store\r\n", FILE_ATTRIBUTE_NORMAL},
    {L"Data\\Reports\\2026\\december.txt", "report, read-only\r\n", FILE_ATTRIBUTE_READONLY},
    {L"Data\\Cache\\index.bin", "cache, hidden\r\n", FILE_ATTRIBUTE_HIDDEN},
    {L"Logs\\server.log", "log\r\n", FILE_ATTRIBUTE_NORMAL},
};

// Runs a program to its end: its exit code, or the system's code when it
// cannot be started.
DWORD Run(const std::wstring& aCommandLine) {
  TStartedProcess started = StartProcess(aCommandLine);
  if (!started) return GetLastError();
  WaitForSingleObject(started.Process.Get(), 60000);
  DWORD code = 0;
  GetExitCodeProcess(started.Process.Get(), &code);
  return code;
}

// Runs a service executable's self-registration. A service of that name that
// was deleted a moment ago may still be held by the manager for a while after
// its process ended (1072, marked for deletion); the registration is tried
// again until it is let go (up to 10 s).
void Register(const std::wstring& aCommandLine) {
  for (int attempt = 0; attempt < 100 && Run(aCommandLine) == ERROR_SERVICE_MARKED_FOR_DELETE; ++attempt) Sleep(100);
}

// Starts the service and waits until it runs: 0, or the system's code
// (ERROR_SERVICE_DOES_NOT_EXIST when the service is not there to start).
DWORD StartService(const wchar_t* aName) {
  TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  TOwnedServiceHandle service(OpenServiceW(manager.Get(), aName, SERVICE_START | SERVICE_QUERY_STATUS));
  if (!service || !::StartServiceW(service.Get(), 0, nullptr)) return GetLastError();
  for (int i = 0; i < 500; ++i) {  // up to 10 s on a busy machine
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service.Get(), &status) && status.dwCurrentState == SERVICE_RUNNING) return 0;
    Sleep(20);
  }
  Say(std::wstring(aName) + L" did not report running within 10 s");
  return ERROR_SERVICE_REQUEST_TIMEOUT;
}

// Registers a service through its executable and starts it. Under Wine the
// entry of a service deleted a moment ago can go only when its old process
// has ended, and take a registration made meanwhile under its name with it;
// a service that is missing when it is started is registered again (up to
// 10 s). A start in that moment has also been seen to fail with Wine's
// "internal error", and is tried again the same way.
bool RegisterAndStart(const std::wstring& aCommandLine, const wchar_t* aName, bool aStart) {
  DWORD error = ERROR_SERVICE_DOES_NOT_EXIST;
  for (int attempt = 0; attempt < 40 && (error == ERROR_SERVICE_DOES_NOT_EXIST || error == ERROR_INTERNAL_ERROR);
       ++attempt) {
    if (attempt > 0) Sleep(250);
    Register(aCommandLine);
    if (!aStart) return true;
    error = StartService(aName);
  }
  if (error != 0 && error != ERROR_SERVICE_REQUEST_TIMEOUT)
    Say(L"cannot start " + std::wstring(aName) + L": " + SysErrorMessage(error));
  return error == 0;
}

bool WriteDemoFile(const std::wstring& aPath, std::string_view aContent) {
  try {
    SaveBytesToFile(aPath, aContent);
    return true;
  } catch (const Exception& e) {
    Say(e.Message());
    return false;
  }
}

int Install(const std::vector<std::wstring>& aArguments) {
  const std::wstring bin = GetProgramPath(), folder = ProductFolder();
  ForceDirectories(folder);
  for (const wchar_t* name : {L"Pavlar.exe", L"PavlarSentinel.exe", L"uninstall.exe"})
    if (!CopyFileW((bin + name).c_str(), (folder + name).c_str(), FALSE)) {
      Say(L"cannot copy " + std::wstring(name) + L": " + SysErrorMessage(GetLastError()));
      return 1;
    }
  // The English language file lies in the folder named after the program,
  // where the program looks for its languages; "-en" then shows English.
  ForceDirectories(folder + L"uninstall\\");
  CopyFileW((bin + L"lang\\English.txt").c_str(), (folder + L"uninstall\\English.txt").c_str(), FALSE);
  for (const TDataFile& file : kDataFiles) {
    std::wstring path = folder + file.Path;
    ForceDirectories(ExtractFilePath(path));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // an earlier install's file may be read-only or hidden
    if (!WriteDemoFile(path, file.Content)) return 1;
    SetFileAttributesW(path.c_str(), file.Attributes);
  }
  // The executables register their services themselves, as they do for the
  // product's installer; extra arguments go to the main one only.
  std::wstring extra;
  bool start = true;
  for (const std::wstring& argument : aArguments) {
    if (argument == L"/stopped")
      start = false;
    else
      extra += L" \"" + argument + L"\"";
  }
  const bool mainStarted =
      RegisterAndStart(L"\"" + folder + L"Pavlar.exe\" /install /silent" + extra, kMainServiceName, start);
  const bool sentinelStarted =
      RegisterAndStart(L"\"" + folder + L"PavlarSentinel.exe\" /install /silent", kSentinelServiceName, start);
  const bool started = mainStarted && sentinelStarted;
  RegisterProductEntry();
  // The installer keeps the language its user chose (Russian) as the machine's default.
  StoreDefaultLanguage(LangRu.ID);
  TOwnedKey key;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kProductKey) + L"\\Components").c_str(), 0, nullptr, 0,
                  KEY_ALL_ACCESS | KEY_PROGRAM_VIEW, nullptr, key.Put(), nullptr);
  if (!started) Say(L"warning: the services did not both start");
  return started ? 0 : 1;
}

std::wstring ServiceState(const wchar_t* aName) {
  switch (GetServiceStatus(aName)) {
    case -1: return L"not installed";
    case SERVICE_STOPPED: return L"stopped";
    case SERVICE_RUNNING: return L"running";
    case SERVICE_STOP_PENDING: return L"stopping";
    case SERVICE_START_PENDING: return L"starting";
    default: return L"installed";
  }
}

void ListTree(const std::wstring& aFolder, const std::wstring& aIndent) {
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(FindFirstFileW((aFolder + L"*").c_str(), &data));
  if (!find) return;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring flags;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) flags += L" [read-only]";
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) flags += L" [hidden]";
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Say(aIndent + name + L"\\");
      ListTree(aFolder + name + L"\\", aIndent + L"  ");
    } else {
      Say(aIndent + name + flags);
    }
  } while (FindNextFileW(find.Get(), &data));
}

bool ProductKeyPresent() {
  TOwnedKey key;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ | KEY_PROGRAM_VIEW, key.Put()) == ERROR_SUCCESS;
}

int Remains() {
  bool any = false;
  for (const wchar_t* service : {kMainServiceName, kSentinelServiceName})
    if (GetServiceStatus(service) != -1) {
      Say(std::wstring(L"  service ") + service + L" (" + ServiceState(service) + L")");
      any = true;
    }
  const std::wstring folder = ProductFolder();
  if (DirectoryExists(folder)) {
    Say(L"  folder  " + folder);
    ListTree(folder, L"            ");
    any = true;
  }
  if (ProductKeyPresent()) {
    Say(std::wstring(L"  key     HKLM\\") + kProductKey);
    any = true;
  }
  if (!any) Say(L"  nothing");
  return 0;
}

// The entries of "PendingFileRenameOperations" that delete (an empty target).
int Pending() {
  const wchar_t* key = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  DWORD size = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS) {
    Say(L"  nothing");
    return 0;
  }
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2);
  RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
               &size);
  std::vector<std::wstring> strings;
  for (size_t start = 0; start < size / sizeof(wchar_t);) {
    strings.emplace_back(data.data() + start);
    start += strings.back().size() + 1;
  }
  for (size_t i = 0; i + 1 < strings.size(); i += 2)
    if (!strings[i].empty() && strings[i + 1].empty())
      Say(L"  delete " + (strings[i].rfind(L"\\??\\", 0) == 0 ? strings[i].substr(4) : strings[i]));
  return 0;
}

int Hold(const std::vector<std::wstring>& aArguments) {
  if (aArguments.empty()) return 2;
  const std::wstring path = ProductFolder() + aArguments[0];
  TOwnedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) {
    Say(L"cannot hold " + path + L": " + SysErrorMessage(GetLastError()));
    return 1;
  }
  Say(L"holding " + path);
  std::fflush(stdout);
  Sleep(10 * 60 * 1000);
  return 0;
}

int Report() {
  Say(L"  service Pavlar82:          " + ServiceState(kMainServiceName));
  Say(L"  service Pavlar82Sentinel:  " + ServiceState(kSentinelServiceName));
  const std::wstring folder = ProductFolder();
  if (DirectoryExists(folder)) {
    Say(L"  folder  " + folder);
    ListTree(folder, L"            ");
  } else {
    Say(L"  folder  " + folder + L": gone");
  }
  Say(std::wstring(L"  key     HKLM\\") + kProductKey + (ProductKeyPresent() ? L": present" : L": gone"));
  return 0;
}

struct TWindowSearch {
  DWORD ProcessId;
  bool Found;
};

BOOL CALLBACK MatchVisibleWindow(HWND aWindow, LPARAM aParam) {
  auto* search = reinterpret_cast<TWindowSearch*>(aParam);
  DWORD processId = 0;
  GetWindowThreadProcessId(aWindow, &processId);
  if (processId == search->ProcessId && IsWindowVisible(aWindow)) search->Found = true;
  return !search->Found;
}

// The splash window is the program's one visible top-level window.
bool HasVisibleWindow(DWORD aProcessId) {
  TWindowSearch search{aProcessId, false};
  EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// Which build a program is: "32-bit" (the one that ships) or "64-bit" (its twin).
std::wstring Bits(const std::wstring& aProgram) {
  DWORD type = 0;
  if (!GetBinaryTypeW(aProgram.c_str(), &type)) return L"unknown";
  return type == SCS_32BIT_BINARY ? L"32-bit" : type == SCS_64BIT_BINARY ? L"64-bit" : L"unknown";
}

int RunUninstall(const std::vector<std::wstring>& aArguments) {
  std::wstring marker = aArguments.empty() ? L"" : aArguments[0];
  std::wstring line = L"\"" + ProductFolder() + L"uninstall.exe\"";
  for (size_t i = 1; i < aArguments.size(); ++i) line += L" " + aArguments[i];
  // Which build it is, asked before it runs: after a removal its file is gone.
  const std::wstring bits = Bits(ProductFolder() + L"uninstall.exe");
  // Run from the product folder, as the list of installed programs runs it.
  auto begin = std::chrono::steady_clock::now();
  TStartedProcess started = StartProcess(line);
  if (!started) {
    Say(L"cannot start uninstall.exe: " + SysErrorMessage(GetLastError()));
    return 1;
  }
  bool marked = marker.empty();
  while (WaitForSingleObject(started.Process.Get(), 20) == WAIT_TIMEOUT) {
    if (!marked && HasVisibleWindow(started.ProcessId)) {
      WriteDemoFile(marker, {});
      marked = true;
    }
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
  DWORD code = 0;
  GetExitCodeProcess(started.Process.Get(), &code);
  Say(L"the " + bits + L" uninstall.exe ended with exit code " + std::to_wstring(code) + L" after " +
      std::to_wstring(elapsed.count()) + L" ms");
  // The run takes its own file and the emptied product folder off before it ends.
  if (code == 0)
    Say(DirectoryExists(ProductFolder()) ? L"the product folder is still there" : L"the product folder is gone");
  return 0;
}

long long FileSize(const std::wstring& aPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(aPath.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

double TimedRunMs(const std::wstring& aCommandLine) {
  auto begin = std::chrono::steady_clock::now();
  Run(aCommandLine);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// The removal's own overhead is what is left of its time after the program's
// start-up (the entry probe runs the same start-up and removes nothing) and
// the pauses the removal must take: 100 ms after the stop request and 200 ms
// after each of the four product files it finds. The same removal is timed
// unattended too, with "/quiet" and with "/quiet /log", so that the log's own
// cost shows as the difference of the two.
int Bench(const std::vector<std::wstring>& aArguments) {
  const int runs = aArguments.empty() ? 5 : std::max(1, _wtoi(aArguments[0].c_str()));
  const double pausesMs = 100 + 4 * 200;
  const std::wstring bin = GetProgramPath(), uninstaller = L"\"" + bin + L"uninstall.exe\"";
  const std::wstring log = GetSpecialFolder(CSIDL_COMMON_APPDATA) + L"keepcase-bench.log";
  double removalTotal = 0, startupTotal = 0;
  std::vector<double> quiet, logged;
  long long logBytes = 0;
  auto timeQuiet = [&](bool aLogged) {
    if (Install({}) != 0) return false;
    DeleteFileW(log.c_str());
    const std::wstring logSwitch = aLogged ? L" /log \"" + log + L"\"" : L"";
    (aLogged ? logged : quiet).push_back(TimedRunMs(uninstaller + L" /quiet" + logSwitch));
    if (aLogged) logBytes = FileSize(log);
    return true;
  };
  std::printf("run  removal ms  start-up ms  prescribed pauses ms  overhead ms  /quiet ms  /quiet /log ms\n");
  for (int i = 1; i <= runs; ++i) {
    if (Install({}) != 0) return 1;
    double removal = TimedRunMs(uninstaller);
    double startup = TimedRunMs(L"\"" + bin + L"entry-probe.exe\"");
    // Each goes first every other run, so that a drift of the machine's load weighs on both alike.
    const bool loggedFirst = i % 2 == 0;
    if (!timeQuiet(loggedFirst) || !timeQuiet(!loggedFirst)) return 1;
    std::printf("%3d  %10.0f  %11.0f  %20.0f  %11.0f  %9.0f  %14.0f\n", i, removal, startup, pausesMs,
                removal - startup - pausesMs, quiet.back(), logged.back());
    removalTotal += removal;
    startupTotal += startup;
  }
  auto mean = [](const std::vector<double>& aTimes) {
    double total = 0;
    for (double time : aTimes) total += time;
    return total / aTimes.size();
  };
  auto median = [](std::vector<double> aTimes) {
    std::sort(aTimes.begin(), aTimes.end());
    const size_t middle = aTimes.size() / 2;
    return aTimes.size() % 2 ? aTimes[middle] : (aTimes[middle - 1] + aTimes[middle]) / 2;
  };
  std::printf("mean %10.0f  %11.0f  %20.0f  %11.0f  %9.0f  %14.0f\n", removalTotal / runs, startupTotal / runs,
              pausesMs, (removalTotal - startupTotal) / runs - pausesMs, mean(quiet), mean(logged));
  std::printf("median %67.0f  %14.0f\n", median(quiet), median(logged));
  // The runs of one round are paired; the spread of their differences says
  // how much of the log's share is the machine's noise.
  double spread = 0;
  for (size_t i = 0; i < quiet.size(); ++i) {
    const double deviation = (logged[i] - quiet[i]) - (mean(logged) - mean(quiet));
    spread += deviation * deviation;
  }
  const double standardError = quiet.size() > 1 ? std::sqrt(spread / (quiet.size() - 1) / quiet.size()) : 0;
  std::printf("the log adds %+.0f ms (standard error %.0f ms) to a quiet removal by the means (%+.1f%%), %+.0f ms by"
              " the medians (%+.1f%%); the limit is +5%%. A log holds %lld bytes.\n",
              mean(logged) - mean(quiet), standardError, 100 * (mean(logged) - mean(quiet)) / mean(quiet),
              median(logged) - median(quiet), 100 * (median(logged) - median(quiet)) / median(quiet), logBytes);
  DeleteFileW(log.c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring command = argc > 1 ? argv[1] : L"";
  std::vector<std::wstring> arguments(argv + (argc > 2 ? 2 : argc), argv + argc);
  if (command == L"install") return Install(arguments);
  if (command == L"report") return Report();
  if (command == L"remains") return Remains();
  if (command == L"pending") return Pending();
  if (command == L"hold") return Hold(arguments);
  if (command == L"idle") {
    Sleep(10 * 60 * 1000);
    return 0;
  }
  if (command == L"run") return RunUninstall(arguments);
  if (command == L"bench") return Bench(arguments);
  Say(L"usage: keepcase-demo install [/stopped] [args...] | report | remains | pending | hold FILE | idle |"
      L" run [MARKER] [args...] | bench [RUNS]");
  return 2;
}
