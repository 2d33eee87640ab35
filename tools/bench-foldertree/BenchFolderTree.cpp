// Times ProcessFolderTree deleting and copying a large tree against the floor
// (the same files and folders deleted, or made and copied by the system's own
// call, from a list already in memory: no listing, no attribute reads) and
// the platform's own tools on identical trees
// ("cmd /c rmdir /s /q" and "xcopy /e /i /h /y"), and prints each time, the
// ratios pair by pair and the routine's peak memory on the tree and on one ten
// times larger. Prints figures only; it never fails on a time.
//
//   bench_foldertree [work folder] [runs] [bytes a file] [parts]
//
// parts is a comma list of: delete (ours against the floor), rmdir (the
// system's delete beside them; about ten times slower), copy (ours against
// xcopy and the floor), memory (the routine's peak on a tree and on one ten times larger,
// each in a process of its own; a few minutes; memory1 the first tree
// alone), steps (what a delete's parts
// cost alone: listing, attribute reads, deletes by either path form), long
// (delete and copy against their floors on the tree ten times larger as
// well, one pair each, with the growth from one tree to the other: the
// ratios on both trees and the time on ten times the files over the time on
// the tree; a quarter of an hour and more). The default is
// delete,rmdir,copy,memory.
//
// Files are empty unless asked otherwise: on a disk that releases freed
// blocks slowly, deleting files with content measures the disk more than
// either program. The sides take turns at going first, so neither always
// meets the disk still busy with the trees just made.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FolderEntries.h"
#include "FolderTree.h"
#include "Handles.h"
#include "LongPaths.h"
#include "Processes.h"
#include "SysUtils.h"

namespace {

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

// The measured tree: aTopFolders folders of 49 subfolders each, ten files in
// every one of them, and beside them a chain of folders 60 levels deep with
// one file on each level. 40 top folders make 2,000 folders and 20,000 files.
void MakeTree(const std::wstring& aRoot, int aTopFolders = 40) {
  GFiles = GFolders = 0;
  const std::string content(GFileSize, 'x');
  MakeFolder(aRoot);
  --GFolders;  // the root is not counted
  for (int top = 0; top < aTopFolders; ++top) {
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

// The tree below aFolder (with its "\") as two lists: the files, and the
// folders each ahead of the one that holds it, aFolder last.
void ListTree(const std::wstring& aFolder, std::vector<std::wstring>& aFiles, std::vector<std::wstring>& aFolders) {
  WIN32_FIND_DATAW data;
  TOwnedFindHandle find(
      FindFirstFileExW((aFolder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (find) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        ListTree(aFolder + name + L"\\", aFiles, aFolders);
      else
        aFiles.push_back(aFolder + name);
    } while (FindNextFileW(find.Get(), &data));
  }
  aFolders.push_back(aFolder);
}

std::string Tally(const std::wstring& aFolder) {
  if (!DirectoryExists(aFolder)) return "gone";
  std::vector<std::wstring> files, folders;
  ListTree(aFolder, files, folders);
  return std::to_string(files.size()) + " files, " + std::to_string(folders.size() - 1) + " folders";
}

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point aStart) {
  return std::chrono::duration<double, std::milli>(TClock::now() - aStart).count();
}

// Runs a command line and returns the wall time, process start-up included.
// Its output is thrown away unless aShowOutput. Gives up after an hour. Not
// through the toolkit's RunProcess: the bench links the base library alone,
// and RunProcess gives the program this one's output.
double TimeCommand(const std::wstring& aCommandLine, bool aShowOutput = false) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  TOwnedKernelHandle nul(
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = aShowOutput ? GetStdHandle(STD_OUTPUT_HANDLE) : nul.Get();
  startup.hStdError = aShowOutput ? GetStdHandle(STD_ERROR_HANDLE) : nul.Get();
  std::fflush(stdout);
  TClock::time_point start = TClock::now();
  const TStartedProcess started = StartProcess(aCommandLine, {.InheritHandles = true, .StartupInfo = &startup});
  if (!started) {
    std::fprintf(stderr, "cannot start %s: %lu\n", ToNarrow(aCommandLine).c_str(), GetLastError());
    std::exit(1);
  }
  if (WaitForSingleObject(started.Process.Get(), 60 * 60 * 1000) != WAIT_OBJECT_0) {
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
  const size_t middle = aValues.size() / 2;
  return aValues.size() % 2 ? aValues[middle] : (aValues[middle - 1] + aValues[middle]) / 2;
}

std::string Figures(const std::vector<double>& aValues, const char* aFormat = " %.0f") {
  std::string text;
  char number[32];
  for (double value : aValues) {
    std::snprintf(number, sizeof(number), aFormat, value);
    text += number;
  }
  return text;
}

void ReportTime(const char* aWhat, const char* aWho, const std::vector<double>& aTimes) {
  std::printf("%-6s %-22s %8.0f ms median (runs:%s)\n", aWhat, aWho, Median(aTimes), Figures(aTimes).c_str());
}

// The ratio of each pair of runs, their median and their spread (min to max).
void ReportRatio(const char* aWhat, const char* aRatio, const std::vector<double>& aOurs,
                 const std::vector<double>& aTheirs) {
  std::vector<double> ratios;
  for (size_t i = 0; i < aOurs.size() && i < aTheirs.size(); ++i) ratios.push_back(aOurs[i] / aTheirs[i]);
  std::printf("%-6s ratio %-16s %8.2f median, %.2f to %.2f (pairs:%s)\n", aWhat, aRatio, Median(ratios),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
              Figures(ratios, " %.2f").c_str());
}

size_t PeakWorkingSetKB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakWorkingSetSize / 1024;
}

const TBeforeFileCopyEvent NoCallback;

void DeleteOurs(const std::wstring& aFolder) {
  ProcessFolderTree(aFolder, L"", L"*.*", ftaDelete, true, true, NoCallback);
}

// The floor of a delete: every file, then every folder from the bottom up,
// from lists made before the clock starts.
double TimeFloor(const std::wstring& aFolder) {
  std::vector<std::wstring> files, folders;
  ListTree(aFolder, files, folders);
  return Time([&] {
    for (const std::wstring& file : files) DeleteFileW(file.c_str());
    for (const std::wstring& folder : folders) RemoveDirectoryW(folder.c_str());
  });
}

// The medians of one part on one tree: ours, the floor, and the ratio of
// each pair.
struct TMedians {
  double Ours = 0;
  double Floor = 0;
  double Ratio = 0;
};

double MedianRatio(const std::vector<double>& aOurs, const std::vector<double>& aTheirs) {
  std::vector<double> ratios;
  for (size_t i = 0; i < aOurs.size() && i < aTheirs.size(); ++i) ratios.push_back(aOurs[i] / aTheirs[i]);
  return Median(ratios);
}

// aScale times the tree: 40 * aScale top folders.
TMedians BenchDelete(const std::wstring& aWork, int aRuns, bool aWithRmdir, int aScale = 1) {
  const std::wstring ours = aWork + L"ours\\", floor = aWork + L"floor\\", theirs = aWork + L"theirs\\";
  std::vector<double> ourTimes, floorTimes, theirTimes;
  for (int run = 0; run < aRuns; ++run) {
    MakeTree(ours, 40 * aScale);
    MakeTree(floor, 40 * aScale);
    if (aWithRmdir) MakeTree(theirs, 40 * aScale);
    auto deleteOurs = [&] { ourTimes.push_back(Time([&] { DeleteOurs(ours); })); };
    auto deleteFloor = [&] { floorTimes.push_back(TimeFloor(floor)); };
    auto deleteTheirs = [&] {
      if (aWithRmdir)
        theirTimes.push_back(TimeCommand(L"cmd.exe /c rmdir /s /q \"" + ExcludeTrailingPathDelimiter(theirs) + L"\""));
    };
    // Ours and the floor side by side, each first every other run.
    if (run % 2 == 0) {
      deleteOurs();
      deleteFloor();
      deleteTheirs();
    } else {
      deleteTheirs();
      deleteFloor();
      deleteOurs();
    }
    if (run == 0)
      std::printf("after delete: ours %s; floor %s%s%s\n", Tally(ours).c_str(), Tally(floor).c_str(),
                  aWithRmdir ? "; rmdir " : "", aWithRmdir ? Tally(theirs).c_str() : "");
    std::fflush(stdout);
  }
  ReportTime("delete", "ProcessFolderTree", ourTimes);
  ReportTime("delete", "floor (list in memory)", floorTimes);
  if (aWithRmdir) ReportTime("delete", "rmdir /s /q", theirTimes);
  ReportRatio("delete", "ours/floor", ourTimes, floorTimes);
  if (aWithRmdir) ReportRatio("delete", "ours/rmdir", ourTimes, theirTimes);
  std::fflush(stdout);
  return {Median(ourTimes), Median(floorTimes), MedianRatio(ourTimes, floorTimes)};
}

// The floor of a copy: every folder made from the top down, then every file
// copied by the system's own call, from lists made before the clock starts.
double TimeCopyFloor(const std::wstring& aSource, const std::wstring& aTarget) {
  std::vector<std::wstring> files, folders;
  ListTree(aSource, files, folders);
  std::vector<std::wstring> targetFiles, targetFolders;
  auto targetOf = [&](const std::wstring& aPath) { return aTarget + aPath.substr(aSource.size()); };
  for (const std::wstring& file : files) targetFiles.push_back(targetOf(file));
  // The listing gives each folder after what it holds: reversed, each comes before its subfolders.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) targetFolders.push_back(targetOf(*folder));
  return Time([&] {
    for (const std::wstring& folder : targetFolders) CreateDirectoryW(folder.c_str(), nullptr);
    for (size_t i = 0; i < files.size(); ++i) CopyFileW(files[i].c_str(), targetFiles[i].c_str(), TRUE);
  });
}

TMedians BenchCopy(const std::wstring& aWork, int aRuns, bool aWithXcopy = true, int aScale = 1) {
  const std::wstring source = aWork + L"source\\", ours = aWork + L"ours\\", floor = aWork + L"floor\\",
                     theirs = aWork + L"theirs\\";
  MakeTree(source, 40 * aScale);
  std::vector<double> ourTimes, floorTimes, theirTimes;
  for (int run = 0; run < aRuns; ++run) {
    auto copyOurs = [&] {
      ourTimes.push_back(Time([&] { ProcessFolderTree(source, ours, L"*.*", ftaCopy, true, true, NoCallback); }));
    };
    auto copyFloor = [&] { floorTimes.push_back(TimeCopyFloor(source, floor)); };
    auto copyTheirs = [&] {
      if (!aWithXcopy) return;
      theirTimes.push_back(TimeCommand(L"xcopy \"" + ExcludeTrailingPathDelimiter(source) + L"\" \"" +
                                       ExcludeTrailingPathDelimiter(theirs) + L"\" /e /i /h /y"));
    };
    // Each side first every other run.
    if (run % 2 == 0) {
      copyOurs();
      copyFloor();
      copyTheirs();
    } else {
      copyTheirs();
      copyFloor();
      copyOurs();
    }
    if (run == 0)
      std::printf("after copy: ours %s; floor %s; xcopy %s\n", Tally(ours).c_str(), Tally(floor).c_str(),
                  aWithXcopy ? Tally(theirs).c_str() : "not run");
    std::fflush(stdout);
    DeleteOurs(ours);
    DeleteOurs(floor);
    DeleteOurs(theirs);
  }
  ReportTime("copy", "ProcessFolderTree", ourTimes);
  ReportTime("copy", "floor (list in memory)", floorTimes);
  if (aWithXcopy) ReportTime("copy", "xcopy /e /i /h /y", theirTimes);
  ReportRatio("copy", "ours/floor", ourTimes, floorTimes);
  if (aWithXcopy) ReportRatio("copy", "ours/xcopy", ourTimes, theirTimes);
  DeleteOurs(source);
  std::fflush(stdout);
  return {Median(ourTimes), Median(floorTimes), MedianRatio(ourTimes, floorTimes)};
}

// How the times grow from the tree to one ten times larger: each part
// against its floor on both, and the time on the larger over the time on
// the tree, for ours and for the floor (10 where the cost is the same per
// entry).
void ReportGrowth(const char* aWhat, const TMedians& aOne, const TMedians& aTen) {
  std::printf("growth %-6s ours/floor %.2f on the tree (median of the pairs), %.2f on ten times the tree; "
              "ten times the tree over the tree (medians): ours %.2f, floor %.2f\n",
              aWhat, aOne.Ratio, aTen.Ratio, aTen.Ours / aOne.Ours, aTen.Floor / aOne.Floor);
}

// Each routine in a process of its own, so that its peak is not the one the
// making of the tree left: the child prints its peak before and after.
void BenchMemory(const std::wstring& aWork, bool aLarger) {
  wchar_t program[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH + 1);
  const std::wstring self = L"\"" + std::wstring(program) + L"\"";
  for (int scale : {1, 10}) {
    if (scale > 1 && !aLarger) break;
    const std::wstring source = aWork + L"source\\", copy = aWork + L"copy\\";
    MakeTree(source, 40 * scale);
    std::printf("memory on %d files in %d folders:\n", GFiles, GFolders);
    // Without their last "\", which would escape the closing quote.
    const std::wstring sourceArgument = L" \"" + ExcludeTrailingPathDelimiter(source) + L"\"";
    const std::wstring copyArgument = L" \"" + ExcludeTrailingPathDelimiter(copy) + L"\"";
    TimeCommand(self + L" --peak copy" + sourceArgument + copyArgument, true);
    TimeCommand(self + L" --peak delete" + copyArgument, true);
    DeleteOurs(source);
  }
  std::fflush(stdout);
}

int PrintPeak(const std::wstring& aAction, const std::wstring& aSource, const std::wstring& aTarget) {
  const size_t before = PeakWorkingSetKB();
  const double ms = Time([&] {
    ProcessFolderTree(aSource, aTarget, L"*.*", aAction == L"copy" ? ftaCopy : ftaDelete, true, true, NoCallback);
  });
  const size_t after = PeakWorkingSetKB();
  std::printf("  %-6s peak working set %6zu KB before the routine, %6zu KB after: %+zd KB (%.0f ms)\n",
              ToNarrow(aAction).c_str(), before, after, static_cast<ptrdiff_t>(after - before), ms);
  return 0;
}

// What the parts of a delete cost alone, each over the whole tree: a listing
// of every folder, an attribute read of every file, and the deletes from a
// list in the ordinary and in the extended-length form.
void BenchSteps(const std::wstring& aWork, int aRuns) {
  const std::wstring tree = aWork + L"steps\\";
  for (int run = 0; run < aRuns; ++run) {
    MakeTree(tree);
    std::vector<std::wstring> files, folders;
    const double listing = Time([&] { VisitFolderTree(tree, [](const std::wstring&, unsigned long) {}); });
    ListTree(tree, files, folders);
    const double attributes = Time([&] {
      for (const std::wstring& file : files) GetFileAttributesW(file.c_str());
    });
    const double longAttributes = Time([&] {
      for (const std::wstring& file : files) GetFileAttributesW(ExtendedLengthPath(file).c_str());
    });
    const bool extended = run % 2;
    const double deletes = Time([&] {
      for (const std::wstring& file : files) DeleteFileW((extended ? L"\\\\?\\" + file : file).c_str());
    });
    const double relisting = Time([&] { VisitFolderTree(tree, [](const std::wstring&, unsigned long) {}); });
    const double removes = Time([&] {
      for (const std::wstring& folder : folders) RemoveDirectoryW(folder.c_str());
    });
    std::printf("steps: listing %.0f ms, attribute reads %.0f ms (%.0f ms converting each path), deletes %s %.0f ms "
                "(%.3f ms a file), a second listing with the files gone %.0f ms, folder removals %.0f ms\n",
                listing, attributes, longAttributes, extended ? "\\\\?\\" : "plain", deletes,
                deletes / static_cast<double>(files.size()), relisting, removes);
    std::fflush(stdout);
  }
}

// The delete as the splash window follows it: every entry tried calls the
// outcome's hook, which looks at the clock and, ten times a second, builds
// the count line, as the removal's does (src/removal/steps/ProductFolder.cpp).
// Three trees a run: the delete alone, the delete with the hook, and the
// delete with the hook after the listing that counts the tree first; the
// first two take turns at going first, the hooked one always between.
void BenchProgress(const std::wstring& aWork, int aRuns) {
  const std::wstring plain = aWork + L"plain\\", hooked = aWork + L"hooked\\", counted = aWork + L"counted\\";
  std::vector<double> plainTimes, hookedTimes, countTimes, countedTimes;
  size_t lines = 0;
  auto deleteFollowed = [&](const std::wstring& aTree, int aTotal) {
    TFolderTreeOutcome outcome;
    ULONGLONG lastShown = 0;
    std::wstring line;
    outcome.OnTried = [&](const TFolderTreeOutcome& aSoFar) {
      const ULONGLONG now = GetTickCount64();
      if (now - lastShown < 100) return;
      lastShown = now;
      const int tried = aSoFar.FilesDeleted + aSoFar.FoldersRemoved + static_cast<int>(aSoFar.Left.size());
      line = L"Deleting files: " + std::to_wstring(tried) + L" of " + std::to_wstring(aTotal);
      ++lines;
    };
    ProcessFolderTree(aTree, L"", L"*.*", ftaDelete, true, true, NoCallback, &outcome);
  };
  for (int run = 0; run < aRuns; ++run) {
    MakeTree(plain);
    MakeTree(hooked);
    MakeTree(counted);
    auto deletePlain = [&] { plainTimes.push_back(Time([&] { DeleteOurs(plain); })); };
    auto deleteHooked = [&] { hookedTimes.push_back(Time([&] { deleteFollowed(hooked, GFiles + GFolders + 1); })); };
    auto deleteCounted = [&] {
      int entries = 1;
      countTimes.push_back(Time([&] { VisitFolderTree(counted, [&](const std::wstring&, unsigned long) { ++entries; }); }));
      countedTimes.push_back(Time([&] { deleteFollowed(counted, entries); }));
    };
    if (run % 2 == 0) {
      deletePlain();
      deleteHooked();
      deleteCounted();
    } else {
      deleteCounted();
      deleteHooked();
      deletePlain();
    }
    if (run == 0)
      std::printf("after delete: plain %s; hooked %s; counted %s\n", Tally(plain).c_str(), Tally(hooked).c_str(),
                  Tally(counted).c_str());
    std::fflush(stdout);
  }
  ReportTime("delete", "ProcessFolderTree", plainTimes);
  ReportTime("delete", "with the progress hook", hookedTimes);
  ReportTime("count", "listing first", countTimes);
  ReportTime("delete", "hooked, after the count", countedTimes);
  std::printf("progress: %zu count lines built\n", lines);
  ReportRatio("delete", "hooked/plain", hookedTimes, plainTimes);
  ReportRatio("count", "listing/plain", countTimes, plainTimes);
  std::vector<double> countedInAll;
  for (size_t i = 0; i < countedTimes.size(); ++i) countedInAll.push_back(countedTimes[i] + countTimes[i]);
  ReportRatio("delete", "count+hooked/plain", countedInAll, plainTimes);
}

// What the tree delete pays for each file, apart from its walk: on a fresh
// tree whose folders are held open and listed before the clock starts, each
// file opened relative to its folder and closed; opened and checked to be the
// entry listed; and opened, checked and deleted. Beside them the floor's
// delete of a file by its path, from the steps above.
void BenchEntrySteps(const std::wstring& aWork) {
  const std::wstring tree = aWork + L"entries\\";
  MakeTree(tree);
  std::vector<std::wstring> files, folders;
  ListTree(tree, files, folders);
  struct TFolder {
    TOwnedKernelHandle Handle;
    std::vector<std::wstring> Names;
    std::vector<TListedEntry> Entries;
  };
  std::vector<TFolder> held;
  for (const std::wstring& folder : folders) {
    TFolder entry{TOwnedKernelHandle(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)),
                  {}, {}};
    TFolderListing listing(entry.Handle.Get(), L"*");
    TListedEntry listed;
    while (listing.Next(listed))
      if (!(listed.Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        entry.Names.emplace_back(listed.Name);
        entry.Entries.push_back(listed);
      }
    for (size_t i = 0; i < entry.Names.size(); ++i) entry.Entries[i].Name = entry.Names[i];
    held.push_back(std::move(entry));
  }
  DWORD error = 0;
  const double opens = Time([&] {
    for (const TFolder& folder : held)
      for (const std::wstring& name : folder.Names)
        OpenInFolder(folder.Handle.Get(), name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     odOpen, false, error);
  });
  const double checked = Time([&] {
    for (const TFolder& folder : held)
      for (const TListedEntry& entry : folder.Entries) OpenListedEntry(folder.Handle.Get(), entry, 0, error);
  });
  TDeleteForm form;
  const double deletes = Time([&] {
    for (const TFolder& folder : held)
      for (const TListedEntry& entry : folder.Entries) {
        TOwnedKernelHandle file = OpenListedEntry(folder.Handle.Get(), entry, DELETE | FILE_WRITE_ATTRIBUTES, error);
        if (file) DeleteOpenedFile(file.Get(), entry.Attributes, form);
      }
  });
  const double count = static_cast<double>(files.size());
  std::printf("entry steps, per file: open and close %.3f ms, opened and checked %.3f ms, opened, checked and deleted "
              "%.3f ms (%s form)\n",
              opens / count, checked / count, deletes / count, form.ClassicOnly ? "classic" : "POSIX");
  held.clear();
  DeleteOurs(tree);
  std::fflush(stdout);
}

bool Has(const std::wstring& aParts, const wchar_t* aPart) {
  return (L"," + aParts + L",").find(L"," + std::wstring(aPart) + L",") != std::wstring::npos;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 4 && std::wstring(argv[1]) == L"--peak") return PrintPeak(argv[2], argv[3], argc > 4 ? argv[4] : L"");
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  std::wstring work = IncludeTrailingPathDelimiter(argc > 1 && argv[1][0] ? std::wstring(argv[1])
                                                            : std::wstring(temp) + L"bench-foldertree-" +
                                                                  std::to_wstring(GetCurrentProcessId()));
  int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 3;
  GFileSize = argc > 3 ? static_cast<size_t>(std::max(0, _wtoi(argv[3]))) : 0;
  const std::wstring parts = argc > 4 ? argv[4] : L"delete,rmdir,copy,memory";
  // Wine hands out the same small process ids again, so a folder of an
  // earlier run that was cut short may carry this one's name.
  if (argc <= 1 || !argv[1][0]) DeleteOurs(work);
  if (!ForceDirectories(work)) {
    std::fprintf(stderr, "cannot create %s\n", ToNarrow(work).c_str());
    return 1;
  }
  MakeTree(work + L"probe\\");
  DeleteOurs(work + L"probe\\");
  std::printf("tree: %d files in %d folders (a chain %d levels deep among them), %zu bytes a file, %d runs (%s)\n",
              GFiles, GFolders, ChainDepth, GFileSize, runs, ToNarrow(parts).c_str());
  if (Has(parts, L"rmdir")) std::printf("cmd start-up alone: %.0f ms a run\n", TimeCommand(L"cmd.exe /c rem"));
  std::fflush(stdout);

  if (Has(parts, L"steps")) {
    BenchSteps(work, runs);
    for (int run = 0; run < runs; ++run) BenchEntrySteps(work);
  }
  // The long part needs both parts on the tree to compare with.
  const bool longPart = Has(parts, L"long");
  TMedians deleteOne, copyOne;
  if (Has(parts, L"delete") || longPart) deleteOne = BenchDelete(work, runs, Has(parts, L"rmdir"));
  if (Has(parts, L"progress")) BenchProgress(work, runs);
  if (Has(parts, L"copy") || longPart) copyOne = BenchCopy(work, runs);
  if (longPart) {
    std::printf("ten times the tree, one pair each:\n");
    const TMedians deleteTen = BenchDelete(work, 1, false, 10);
    std::printf("(%d files in %d folders)\n", GFiles, GFolders);
    const TMedians copyTen = BenchCopy(work, 1, false, 10);
    ReportGrowth("delete", deleteOne, deleteTen);
    ReportGrowth("copy", copyOne, copyTen);
  }
  if (Has(parts, L"memory") || Has(parts, L"memory1")) BenchMemory(work, Has(parts, L"memory"));

  DeleteOurs(work);
  return 0;
}
