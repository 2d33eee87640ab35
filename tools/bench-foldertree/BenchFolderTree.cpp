// Times ProcessFolderTree deleting and copying a large tree against the
// platform's own tools on identical trees ("cmd /c rmdir /s /q" and
// "xcopy /e /i /h /y"), and prints the times, their ratio and the program's
// peak memory. Prints figures only; it never fails on a time.
//
//   bench_foldertree [work folder] [runs] [bytes a file]
//
// Files are empty unless asked otherwise: on a disk that releases freed
// blocks slowly, deleting files with content measures the disk more than
// either program. The two sides take turns at going first, so neither always
// meets the disk still busy with the trees just made.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FolderTree.h"
#include "Handles.h"
#include "Processes.h"
#include "SysUtils.h"

namespace {

constexpr int TopFolders = 40;
constexpr int SubfoldersEach = 49;  // 40 + 40 * 49 = 2,000 folders
constexpr int FilesPerFolder = 10;  // 20,000 files
constexpr int ChainDepth = 60;
size_t GFileSize = 0;

int GFiles = 0;
int GFolders = 0;

void MakeFile(const std::wstring& aPath, const std::string& aContent) {
  try {
    SaveBytesToFile(aPath, aContent);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::exit(1);
  }
  ++GFiles;
}

void MakeFolder(const std::wstring& aPath) {
  if (!CreateDirectoryW(aPath.c_str(), nullptr)) {
    std::fprintf(stderr, "cannot create %s: %lu\n", ToNarrow(aPath).c_str(), GetLastError());
    std::exit(1);
  }
  ++GFolders;
}

void MakeFiles(const std::wstring& aFolder, const std::string& aContent) {
  for (int i = 0; i < FilesPerFolder; ++i) MakeFile(aFolder + L"file" + std::to_wstring(i) + L".dat", aContent);
}

// The measured tree: 2,000 folders of ten files each, and beside them a chain
// of folders 60 levels deep with one file on each level.
void MakeTree(const std::wstring& aRoot) {
  GFiles = GFolders = 0;
  const std::string content(GFileSize, 'x');
  MakeFolder(aRoot);
  --GFolders;  // the root is not counted
  for (int top = 0; top < TopFolders; ++top) {
    std::wstring topFolder = aRoot + L"top" + std::to_wstring(top) + L"\\";
    MakeFolder(topFolder);
    MakeFiles(topFolder, content);
    for (int sub = 0; sub < SubfoldersEach; ++sub) {
      std::wstring subfolder = topFolder + L"sub" + std::to_wstring(sub) + L"\\";
      MakeFolder(subfolder);
      MakeFiles(subfolder, content);
    }
  }
  std::wstring link = aRoot + L"chain\\";
  for (int level = 0; level < ChainDepth; ++level) {
    MakeFolder(link);
    MakeFile(link + L"level.txt", content);
    link += L"c\\";
  }
}

// Files and folders below aFolder, for checking both sides did the same.
void Count(const std::wstring& aFolder, int& aFiles, int& aFolders) {
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(
      FindFirstFileExW((aFolder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (!find) return;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++aFolders;
      Count(aFolder + name + L"\\", aFiles, aFolders);
    } else {
      ++aFiles;
    }
  } while (FindNextFileW(find.Get(), &data));
}

std::string Tally(const std::wstring& aFolder) {
  int files = 0, folders = 0;
  if (DirectoryExists(aFolder)) Count(aFolder, files, folders);
  return DirectoryExists(aFolder) ? std::to_string(files) + " files, " + std::to_string(folders) + " folders"
                                  : "gone";
}

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point aStart) {
  return std::chrono::duration<double, std::milli>(TClock::now() - aStart).count();
}

// Runs a command line with its output thrown away and returns the wall time,
// process start-up included. Gives up after ten minutes. Not through the
// toolkit's RunProcess: the bench links the base library alone, and RunProcess
// gives the program this one's output.
double TimeCommand(const std::wstring& aCommandLine) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  TOwnedKernelHandle nul(
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = nul.Get();
  startup.hStdError = nul.Get();
  TClock::time_point start = TClock::now();
  const TStartedProcess started = StartProcess(aCommandLine, {.InheritHandles = true, .StartupInfo = &startup});
  if (!started) {
    std::fprintf(stderr, "cannot start %s: %lu\n", ToNarrow(aCommandLine).c_str(), GetLastError());
    std::exit(1);
  }
  if (WaitForSingleObject(started.Process.Get(), 10 * 60 * 1000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "gave up waiting for %s\n", ToNarrow(aCommandLine).c_str());
    TerminateProcess(started.Process.Get(), 1);
    std::exit(1);
  }
  return MillisecondsSince(start);
}

template <typename TAction>
double Time(TAction aAction) {
  TClock::time_point start = TClock::now();
  aAction();
  return MillisecondsSince(start);
}

double Median(std::vector<double> aValues) {
  std::sort(aValues.begin(), aValues.end());
  return aValues[aValues.size() / 2];
}

std::string Figures(const std::vector<double>& aValues) {
  std::string text;
  char number[32];
  for (double value : aValues) {
    std::snprintf(number, sizeof(number), " %.0f", value);
    text += number;
  }
  return text;
}

void Report(const char* aWhat, const std::vector<double>& aOurs, const char* aTool, const std::vector<double>& aTheirs) {
  double ours = Median(aOurs), theirs = Median(aTheirs);
  std::printf("%-6s ProcessFolderTree %8.0f ms (runs:%s)\n", aWhat, ours, Figures(aOurs).c_str());
  std::printf("%-6s %-17s %8.0f ms (runs:%s)\n", aWhat, aTool, theirs, Figures(aTheirs).c_str());
  std::printf("%-6s ratio ours/theirs  %8.2f\n", aWhat, ours / theirs);
}

void PrintPeakMemory(const char* aWhen) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  std::printf("peak memory %-22s working set %6zu KB, pagefile %6zu KB\n", aWhen, counters.PeakWorkingSetSize / 1024,
              counters.PeakPagefileUsage / 1024);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  std::wstring work = IncludeTrailingPathDelimiter(argc > 1 && argv[1][0] ? std::wstring(argv[1])
                                                            : std::wstring(temp) + L"bench-foldertree-" +
                                                                  std::to_wstring(GetCurrentProcessId()));
  int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 3;
  GFileSize = argc > 3 ? static_cast<size_t>(std::max(0, _wtoi(argv[3]))) : 0;
  if (!ForceDirectories(work)) {
    std::fprintf(stderr, "cannot create %s\n", ToNarrow(work).c_str());
    return 1;
  }
  const TBeforeFileCopyEvent noCallback;

  std::wstring ours = work + L"ours\\", theirs = work + L"theirs\\", source = work + L"source\\";
  MakeTree(source);
  std::printf("tree: %d files in %d folders (a chain %d levels deep among them), %zu bytes a file, %d runs\n",
              GFiles, GFolders, ChainDepth, GFileSize, runs);
  std::printf("cmd start-up alone: %.0f ms a run\n", TimeCommand(L"cmd.exe /c rem"));
  PrintPeakMemory("before the routine:");
  std::fflush(stdout);

  std::vector<double> ourTimes, theirTimes;
  for (int run = 0; run < runs; ++run) {
    MakeTree(ours);
    MakeTree(theirs);
    auto deleteOurs = [&] {
      ourTimes.push_back(Time([&] { ProcessFolderTree(ours, L"", L"*.*", ftaDelete, true, true, noCallback); }));
    };
    auto deleteTheirs = [&] {
      theirTimes.push_back(TimeCommand(L"cmd.exe /c rmdir /s /q \"" + ExcludeTrailingPathDelimiter(theirs) + L"\""));
    };
    if (run % 2 == 0) {
      deleteOurs();
      deleteTheirs();
    } else {
      deleteTheirs();
      deleteOurs();
    }
    if (run == 0) std::printf("after delete: ours %s; theirs %s\n", Tally(ours).c_str(), Tally(theirs).c_str());
  }
  Report("delete", ourTimes, "rmdir /s /q", theirTimes);
  std::fflush(stdout);

  ourTimes.clear();
  theirTimes.clear();
  for (int run = 0; run < runs; ++run) {
    auto copyOurs = [&] {
      ourTimes.push_back(Time([&] { ProcessFolderTree(source, ours, L"*.*", ftaCopy, true, true, noCallback); }));
    };
    auto copyTheirs = [&] {
      theirTimes.push_back(TimeCommand(L"xcopy \"" + ExcludeTrailingPathDelimiter(source) + L"\" \"" +
                                       ExcludeTrailingPathDelimiter(theirs) + L"\" /e /i /h /y"));
    };
    if (run % 2 == 0) {
      copyOurs();
      copyTheirs();
    } else {
      copyTheirs();
      copyOurs();
    }
    if (run == 0) std::printf("after copy: ours %s; theirs %s\n", Tally(ours).c_str(), Tally(theirs).c_str());
    ProcessFolderTree(ours, L"", L"*.*", ftaDelete, true, true, noCallback);
    ProcessFolderTree(theirs, L"", L"*.*", ftaDelete, true, true, noCallback);
  }
  Report("copy", ourTimes, "xcopy /e /i /h /y", theirTimes);
  PrintPeakMemory("at the end:");

  ProcessFolderTree(work, L"", L"*.*", ftaDelete, true, true, noCallback);
  return 0;
}
