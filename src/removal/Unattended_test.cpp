// Runs as deployment tools start them: the real uninstall.exe against the demo
// product, with its switches and its log, its exit codes read on the Windows
// side and its windows watched from outside while it runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <optional>

#include "BaseLogFile.h"
#include "run/Entry.h"
#include "FolderTree.h"
#include "Handles.h"
#include "MachineView.h"
#include "common/ProductFixture_test.h"
#include "common/ProductConstants.h"
#include "common/Product.h"
#include "ProgramPaths.h"
#include "ScopeExit.h"
#include "ScreenCapture.h"
#include "StandInServices.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"
#include "common/uRemovalRun.h"
#include "common/uSetupFunc.h"

namespace {

std::wstring Quoted(const std::wstring& aText) { return L"\"" + aText + L"\""; }

// A message as one log line holds it: every line break one space.
std::wstring OneLine(std::wstring aText) {
  for (size_t at; (at = aText.find(L"\r\n")) != std::wstring::npos;) aText.replace(at, 2, L" ");
  return aText;
}

// One line of the log, cut at the writer's columns: after the time, module and
// thread columns come the unit (20 characters), the level (20), the step (50)
// and, behind two spaces, the message.
struct TLogLine {
  std::wstring Time, Unit, Level, Step, Message;
};

std::wstring Trimmed(const std::wstring& aText) {
  const size_t end = aText.find_last_not_of(L' ');
  return end == std::wstring::npos ? L"" : aText.substr(0, end + 1);
}

// The log's lines; every byte must be UTF-8 after the byte-order mark.
std::vector<TLogLine> ReadLog(const std::wstring& aPath) {
  const std::string bytes = ReadTextFile(aPath);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << "a UTF-8 byte-order mark";
  const std::string body = bytes.size() >= 3 ? bytes.substr(3) : "";
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, body.data(), static_cast<int>(body.size()),
                                         nullptr, 0);
  EXPECT_TRUE(body.empty() || length > 0) << "the log is not UTF-8";
  std::wstring text(static_cast<size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, body.data(), static_cast<int>(body.size()), text.data(), length);
  std::vector<TLogLine> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    EXPECT_GT(line.size(), 129u) << ToNarrow(line);
    if (line.size() > 129)
      lines.push_back({line.substr(0, 15), Trimmed(line.substr(37, 20)), Trimmed(line.substr(57, 20)),
                       Trimmed(line.substr(77, 50)), line.substr(129)});
    start = end + 2;
  }
  return lines;
}

// The start line's "2026-12-15 13:05:12 +03:00; " read back.
struct TStartTime {
  bool Read = false;
  SYSTEMTIME Local{};
  int OffsetMinutes = 0;
};

TStartTime ReadStartTime(const std::wstring& aMessage) {
  TStartTime time;
  int year, month, day, hour, minute, second, offsetHours, offsetMinutes, length = 0;
  wchar_t sign = 0;
  if (swscanf(aMessage.c_str(), L"%4d-%2d-%2d %2d:%2d:%2d %lc%2d:%2d; %n", &year, &month, &day, &hour, &minute,
              &second, &sign, &offsetHours, &offsetMinutes, &length) != 9 ||
      length != 28 || (sign != L'+' && sign != L'-'))
    return time;
  time.Read = true;
  time.Local = {static_cast<WORD>(year),   static_cast<WORD>(month),  0, static_cast<WORD>(day),
                static_cast<WORD>(hour),   static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  time.OffsetMinutes = (sign == L'-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
  return time;
}

// A local time to the second as one number that sorts like it.
uint64_t TimeKey(const SYSTEMTIME& aTime) {
  return ((((aTime.wYear * 100ull + aTime.wMonth) * 100 + aTime.wDay) * 100 + aTime.wHour) * 100 + aTime.wMinute) *
             100 +
         aTime.wSecond;
}

// How far the machine's local time is ahead of UTC now, as the zone says.
int LocalOffsetMinutes() {
  TIME_ZONE_INFORMATION zone;
  const DWORD which = GetTimeZoneInformation(&zone);
  return -static_cast<int>(zone.Bias + (which == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias));
}

std::vector<std::wstring> Steps(const std::vector<TLogLine>& aLines) {
  std::vector<std::wstring> steps;
  for (const TLogLine& line : aLines) steps.push_back(line.Step);
  return steps;
}

// The lines of one step, in order.
std::vector<TLogLine> LinesOf(const std::vector<TLogLine>& aLines, const std::wstring& aStep) {
  std::vector<TLogLine> found;
  for (const TLogLine& line : aLines)
    if (line.Step == aStep) found.push_back(line);
  return found;
}

// The lines that a removal step wrote, found by its name: from its "Step"
// line to its "Step end" line, both included; empty when the step is not in
// the log.
std::vector<TLogLine> StepLines(const std::vector<TLogLine>& aLines, const std::wstring& aName) {
  std::vector<TLogLine> found;
  for (const TLogLine& line : aLines) {
    if (found.empty() && !(line.Step == L"Step" && line.Message == aName)) continue;
    found.push_back(line);
    if (line.Step == L"Step end") break;
  }
  return found;
}

// The log's refusals to schedule an entry by its path for the restart.
std::vector<TLogLine> RefusedSchedules(const std::vector<TLogLine>& aLines) {
  std::vector<TLogLine> refused;
  for (const TLogLine& line : LinesOf(aLines, L"Restart"))
    if (line.Level == L"Error") refused.push_back(line);
  return refused;
}

// A refusal names the entry, and the folder that someone else may change.
void ExpectRefusal(const TLogLine& aLine, const std::wstring& aEntry, const std::wstring& aOpenFolder) {
  EXPECT_TRUE(aLine.Message.starts_with(aEntry + L": not deleted, and not scheduled for the restart: "))
      << ToNarrow(aLine.Message);
  EXPECT_NE(aLine.Message.find(L" may change the folder " + aOpenFolder + L", "), std::wstring::npos)
      << ToNarrow(aLine.Message);
}

// What was seen of a run from its start to its end, looked at every 20 ms.
struct TWatchedRun {
  DWORD ExitCode = STILL_ACTIVE;
  bool WindowSeen = false;
  bool SplashSeen = false;
  bool DialogSeen = false;
};

void Watch(TProgramRun& aRun, TWatchedRun& aSeen, DWORD aTimeoutMs = 120000) {
  WaitUntil(
      [&] {
        aSeen.WindowSeen = aSeen.WindowSeen || aRun.FindWindowNow() != nullptr;
        aSeen.SplashSeen = aSeen.SplashSeen || aRun.FindWindowNow(L"TLogo") != nullptr;
        aSeen.DialogSeen = aSeen.DialogSeen || aRun.FindWindowNow(L"#32770") != nullptr;
        if (aSeen.DialogSeen) return true;  // nobody would close it; the run is ended with the test
        aSeen.ExitCode = aRun.WaitForExit(0);
        return aSeen.ExitCode != STILL_ACTIVE;
      },
      aTimeoutMs);
}

TWatchedRun RunWatched(const std::wstring& aCommandLine) {
  TProgramRun run(aCommandLine);
  TWatchedRun seen;
  Watch(run, seen);
  return seen;
}

// The program's message dialog: its text, then OK pressed.
std::wstring DialogTextThenOk(TProgramRun& aRun) {
  HWND dialog = aRun.WaitForWindow(L"#32770");
  if (!dialog) return L"<no dialog>";
  const std::vector<std::wstring> texts = ChildTexts(dialog);
  PressButton(dialog, L"ОК");
  return texts.empty() ? L"" : texts[0];
}

// A black window of this test program over aArea while the object lives.
class TCoverWindow {
public:
  explicit TCoverWindow(const RECT& aArea) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"UnattendedTestCover";
    RegisterClassW(&windowClass);  // fails harmlessly when it exists from an earlier test
    FWindow.Reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP,
                                  aArea.left, aArea.top, aArea.right - aArea.left, aArea.bottom - aArea.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr));
    ShowWindow(FWindow.Get(), SW_SHOWNA);
    UpdateWindow(FWindow.Get());
    // Up once the screen shows it: black all over the area.
    const RECT area{0, 0, aArea.right - aArea.left, aArea.bottom - aArea.top};
    WaitUntil([&] {
      PumpMessages();
      return !CaptureScreen(aArea).HasOtherThan(RGB(0, 0, 0), area, 8);
    });
  }
  ~TCoverWindow() {
    FWindow.Reset();
    PumpMessages();
  }
  TCoverWindow(const TCoverWindow&) = delete;
  TCoverWindow& operator=(const TCoverWindow&) = delete;

private:
  static void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  TOwnedWindow FWindow;
};

class Unattended : public testing::Test {
protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  static void Clean() {
    RemoveService(kMainServiceName);
    RemoveService(kSentinelServiceName);
    RemoveTree(ProductFolder());
    DeleteProductKey();
  }

  // Installs the demo product; aArguments go to the main executable's self-registration.
  static void Install(const std::wstring& aArguments = L"") {
    ASSERT_EQ(RunAndWait(Quoted(TestBinFolder() + L"keepcase-demo.exe") + L" install " + aArguments), 0u);
    ASSERT_TRUE(ProductKeyExists());
  }

  static void ExpectProductInPlace() {
    EXPECT_EQ(ServiceCurrentState(kMainServiceName), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));
    EXPECT_TRUE(FileExists(ProductFolder() + L"Data\\licenses.db"));
    EXPECT_TRUE(ProductKeyExists());
  }

  static void ExpectServicesAndKeyGone() {
    EXPECT_EQ(OpenServiceError(kMainServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(OpenServiceError(kSentinelServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_FALSE(ProductKeyExists());
  }

  static std::wstring Uninstaller() { return Quoted(TestBinFolder() + L"uninstall.exe"); }

  // Log files live here; the name has a space and Cyrillic letters on purpose.
  TTempFolder logs;
  const std::wstring log = logs / L"журнал удаления.log";
};

}  // namespace

TEST_F(Unattended, QuietWithAServiceThatRefusesToStopShowsNothingAndLogsTheFailure) {
  Install(L"/refusestop");
  const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(log));
  EXPECT_EQ(run.ExitCode, 1603u);
  EXPECT_FALSE(run.WindowSeen) << "no window of the program, ever";
  EXPECT_TRUE(ProductKeyExists());
  EXPECT_TRUE(FileExists(ProductFolder() + L"Pavlar.exe"));

  const std::vector<TLogLine> lines = ReadLog(log);
  ASSERT_FALSE(lines.empty());
  const std::vector<TLogLine> gate = LinesOf(lines, L"Version gate");
  ASSERT_EQ(gate.size(), 1u);
  EXPECT_EQ(gate[0].Message, L"not asked: no CheckVersionBeforeInstall");
  const std::vector<TLogLine> services = LinesOf(lines, L"Services");
  ASSERT_EQ(services.size(), 4u);
  EXPECT_EQ(services[0].Message, L"Pavlar82 before stop and delete: running");
  EXPECT_EQ(services[2].Message, L"Pavlar82 after the failed stop and delete: running");
  const std::vector<TLogLine> failure = LinesOf(lines, L"Failure");
  ASSERT_EQ(failure.size(), 1u);
  EXPECT_EQ(failure[0].Level, L"Error");
  EXPECT_EQ(failure[0].Message,
            OneLine(rs_setup_InstallError.str() + L"Не удалось удалить службу Pavlar82.\r\nSystem Error.  Code: 1052.\r\n" +
                    SysErrorMessage(ERROR_INVALID_SERVICE_CONTROL) +
                    L"\r\nНа компьютере осталось:\r\nслужба Pavlar82\r\nслужба Pavlar82Sentinel\r\nпапка " +
                    ProductFolder() + L"\r\nраздел реестра HKEY_LOCAL_MACHINE\\" + kProductKey));
  EXPECT_EQ(lines.back().Step, L"Exit");
  EXPECT_EQ(lines.back().Message, L"exit code 1603");
}

TEST_F(Unattended, AServiceListedAgainWithoutTheDeletionMarkIsAFailureThatNamesIt) {
  // Another program (a management agent, say) registers the main service anew
  // the moment the run's deletion has taken it off: listed again, but not
  // marked for deletion, so no restart would take it off.
  Install();
  TProgramRun run(Uninstaller() + L" /quiet /log " + Quoted(log));
  ASSERT_TRUE(WaitUntil([] { return OpenServiceError(kMainServiceName) == ERROR_SERVICE_DOES_NOT_EXIST; }, 60000));
  {
    TOwnedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    const std::wstring program = Quoted(TestBinFolder() + L"Pavlar.exe");
    TOwnedServiceHandle service(CreateServiceW(manager.Get(), kMainServiceName, kMainServiceName, SERVICE_QUERY_STATUS,
                                               SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                               program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(service);
  }
  EXPECT_EQ(run.WaitForExit(), 1603u);

  const std::vector<TLogLine> lines = ReadLog(log);
  const std::vector<TLogLine> failure = LinesOf(lines, L"Failure");
  ASSERT_EQ(failure.size(), 1u);
  EXPECT_EQ(failure[0].Message, OneLine(rs_setup_InstallError.str() + L"На компьютере осталось:\r\nслужба " +
                                        kMainServiceName));
  EXPECT_TRUE(LinesOf(lines, L"Restart").empty()) << "nothing is left to the restart";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().Message, L"exit code 1603");
}

TEST_F(Unattended, AnUninstallKeyNobodyMayOpenEndsTheRunWith1603AndIsNamedAmongWhatRemains) {
  // Everything else goes; the key, which the run can neither delete nor read,
  // stays, and a key that cannot be read is there all the same.
  Install();
  ASSERT_EQ(LockProductKey(), ERROR_SUCCESS);
  const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(log));
  EXPECT_EQ(run.ExitCode, 1603u);
  EXPECT_FALSE(run.WindowSeen);
  EXPECT_EQ(OpenServiceError(kMainServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_FALSE(DirectoryExists(ProductFolder()));
  EXPECT_TRUE(ProductKeyExists());

  const std::vector<TLogLine> lines = ReadLog(log);
  const std::vector<TLogLine> failure = LinesOf(lines, L"Failure");
  ASSERT_EQ(failure.size(), 1u);
  EXPECT_EQ(failure[0].Message, OneLine(rs_setup_InstallError.str() + L"На компьютере осталось:\r\nраздел реестра HKEY_LOCAL_MACHINE\\" +
                                        kProductKey));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().Message, L"exit code 1603");
}

TEST_F(Unattended, QuietFromInsideTheProductFolderShowsNothingAndLeavesNothing) {
  Install();
  const TWatchedRun run =
      RunWatched(Quoted(ProductFolder() + L"uninstall.exe") + L" /quiet /norestart /log " + Quoted(log));
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_FALSE(run.WindowSeen);
  ExpectServicesAndKeyGone();
  EXPECT_FALSE(DirectoryExists(ProductFolder())) << "gone by the time the exit code is read";

  // What became of the program's own file, before the exit line.
  const std::vector<TLogLine> lines = ReadLog(log);
  EXPECT_FALSE(LinesOf(lines, L"Folder").empty());
  const std::vector<TLogLine> moved = LinesOf(lines, L"Uninstaller");
  ASSERT_EQ(moved.size(), 1u);
  const std::vector<std::wstring> folders = PrivateFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(moved[0].Message, ProductFolder() + L"uninstall.exe: moved to " + folders[0] + L"\\1-uninstall.exe");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].Message,
            folders[0] + L"\\: the run's private folder, deleted with what it holds at the next restart");
  EXPECT_EQ(lines.back().Message, L"exit code 0");
}

TEST_F(Unattended, PassiveShowsTheSplashButNoDialogAndEndsWith1603) {
  // A stop that the service never answers: the manager gives up after about
  // 10 s, long enough to watch the splash; the failure is 1053.
  Install(L"/hangstop");
  TProgramRun run(Uninstaller() + L" /passive");
  HWND splash = run.WaitForWindow(L"TLogo");
  ASSERT_NE(splash, nullptr);
  TWatchedRun seen;
  Watch(run, seen);
  EXPECT_FALSE(seen.DialogSeen) << "nothing waits for a click";
  EXPECT_EQ(seen.ExitCode, 1603u);
  EXPECT_TRUE(ProductKeyExists());
}

TEST_F(Unattended, TheSwitchListAndAMisusedSwitchTouchNothing) {
  Install();
  {
    TProgramRun run(Uninstaller() + L" /?");
    HWND dialog = run.WaitForWindow(L"#32770");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), rs_setup_ApplicationTitle.str());
    const std::wstring text = ChildTexts(dialog).at(0);
    EXPECT_EQ(text, UsageTextFor(UNINSTALL_VERSION));
    for (const wchar_t* listed : {L"/quiet", L"/q", L"/passive", L"/log", L"/l ", L"/norestart", L"/help", L"\r\n0 ",
                                  L"1603", L"1618", L"1622", L"1625", L"\r\n87 ", L"3010"})
      EXPECT_NE(text.find(listed), std::wstring::npos) << ToNarrow(listed);
    PressButton(dialog, L"ОК");
    EXPECT_EQ(run.WaitForExit(), 0u);
  }
  {
    TProgramRun run(Uninstaller() + L" /quiet /LOG");
    EXPECT_EQ(DialogTextThenOk(run), L"<no dialog>");  // quiet: no message
    EXPECT_EQ(run.WaitForExit(), 87u);
  }
  {
    const TStoredLanguage found;
    TStoredLanguage::Set(L"1049");
    TProgramRun run(Uninstaller() + L" /log -en");
    EXPECT_EQ(DialogTextThenOk(run), L"После ключа /log должно стоять имя файла журнала.");
    EXPECT_EQ(run.WaitForExit(), 87u);
    EXPECT_EQ(TStoredLanguage::Get(), L"1049") << "a misused switch stores nothing either";
  }
  ExpectProductInPlace();
}

TEST_F(Unattended, ALogThatCannotBeOpenedEndsWith1622BeforeAnythingIsTouched) {
  Install();
  // What an ordinary user may have put at the log's name first: each is
  // refused with its reason, and the file elsewhere stays as it was.
  const std::string victim = "someone else's file\r\n";
  WriteTextFile(logs / L"victim.txt", victim);
  ASSERT_TRUE(CreateDirectoryW((logs / L"a folder.log").c_str(), nullptr));
  ASSERT_TRUE(PlantFileLink(logs / L"link.log", logs / L"victim.txt"));
  struct TCase {
    std::wstring Log;
    std::wstring Reason;
  };
  const TCase cases[] = {
      {logs / L"a folder.log", s_err_LogFileIsFolder.str()},
      {logs / L"link.log", s_err_LogFileIsLink.str()},
      {logs / L"second name.log", s_err_LogFileHasOtherNames.str()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.Log));
    // The second name is made for its case alone: the link above leads to the same file.
    if (c.Reason == s_err_LogFileHasOtherNames.str()) {
      ASSERT_TRUE(RemoveFileLink(logs / L"link.log"));
      ASSERT_TRUE(CreateHardLinkW(c.Log.c_str(), (logs / L"victim.txt").c_str(), nullptr));
    }
    TProgramRun run(Uninstaller() + L" /log " + Quoted(c.Log));
    EXPECT_EQ(DialogTextThenOk(run), Format(rs_setup_LogFileError.c_str(), {c.Log, c.Reason}));
    EXPECT_EQ(run.WaitForExit(), 1622u);
  }
  EXPECT_EQ(ReadTextFile(logs / L"victim.txt"), victim);
  {
    // A folder that does not exist: the log's folder is never made.
    const TWatchedRun run = RunWatched(Uninstaller() + L" /q /l " + Quoted(logs / L"missing\\run.log"));
    EXPECT_EQ(run.ExitCode, 1622u);
    EXPECT_FALSE(run.WindowSeen);
    EXPECT_FALSE(DirectoryExists(logs / L"missing"));
  }
  ExpectProductInPlace();
}

// A log the removal would delete, or that would keep the product folder, is
// refused before anything is touched: wherever the path leads into the
// product folder, through another spelling or a link.
TEST_F(Unattended, ALogInsideTheProductFolderEndsWith1622BeforeAnythingIsTouched) {
  Install();
  std::wstring lowerCase = ProductFolder();
  for (wchar_t& letter : lowerCase) letter = static_cast<wchar_t>(std::towlower(letter));
  TFolderLink link(logs / L"into-the-product", ProductFolder() + L"Logs");
  ASSERT_TRUE(link.Planted());
  const std::wstring paths[] = {ProductFolder() + L"removal.log", ProductFolder() + L"Logs\\removal.log",
                                lowerCase + L"removal.log", logs / L"into-the-product\\removal.log"};
  for (const std::wstring& path : paths) {
    SCOPED_TRACE(ToNarrow(path));
    const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(path));
    EXPECT_EQ(run.ExitCode, 1622u);
    EXPECT_FALSE(run.WindowSeen);
    EXPECT_FALSE(FileExists(path)) << "the log is never made";
  }
  TProgramRun shown(Uninstaller() + L" /log " + Quoted(paths[0]));
  EXPECT_EQ(DialogTextThenOk(shown), L"Файл журнала \"" + paths[0] +
                                         L"\" лежит в папке программы, которую удаление удаляет целиком. Укажите "
                                         L"файл журнала вне папки " + ProductFolder() + L".");
  EXPECT_EQ(shown.WaitForExit(), 1622u);
  ExpectProductInPlace();
}

// A name with a stream makes the log a stream of the file or folder before
// the colon, which keeps that one's access list; a folder's stream passes
// for no folder on the way. Every such name is refused before anything is
// touched, inside the product folder or not.
TEST_F(Unattended, ALogNameWithAStreamEndsWith1622BeforeAnythingIsTouched) {
  const std::wstring programs = ExtractFilePath(ExcludeTrailingPathDelimiter(ProductFolder()));
  ASSERT_TRUE(ForceDirectories(logs / L"Data"));
  WriteTextFile(logs / L"plain.log", "");
  const std::wstring cases[] = {
      programs + L"Keepcase:log",              // a stream of the product folder
      ProductFolder() + L"Data:log",           // of a folder inside it
      ProductFolder() + L"Data\\licenses.db:log",  // of a file inside it
      logs / L"Data:log",                      // of a folder elsewhere ("C:\\Data:log")
      logs / L"plain.log:log",                 // of a file elsewhere
      logs / L"plain.log::$DATA",              // a file's own data, spelt as its stream
  };
  Install();
  for (const std::wstring& c : cases) {
    SCOPED_TRACE(ToNarrow(c));
    const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(c));
    EXPECT_EQ(run.ExitCode, 1622u);
    EXPECT_FALSE(run.WindowSeen);
    ExpectProductInPlace();
  }
  EXPECT_EQ(ReadTextFile(logs / L"plain.log"), "") << "nothing written to the file the streams belong to";
  EXPECT_TRUE(DirectoryExists(logs / L"Data"));
  TProgramRun shown(Uninstaller() + L" /log " + Quoted(cases[0]));
  EXPECT_EQ(DialogTextThenOk(shown), Format(rs_setup_LogFileError.c_str(), {cases[0], s_err_LogFileIsStream.str()}));
  EXPECT_EQ(shown.WaitForExit(), 1622u);
  ExpectProductInPlace();
}

// A folder of the product tree that an administrator opened to its users:
// a file held there is not left to the restart, which deletes by path and
// could then be led elsewhere; it is named with the reason, nothing of it
// is scheduled, and the run ends as any run with a remaining part does. A
// file held where nobody else may change the path is scheduled all the same,
// and the failure's message names it among what waits for the restart.
// The folder open to everyone guards all below it: a held file in a folder
// of its own below Data is as far from the run's reach as one in Data.
TEST_F(Unattended, AHeldFileInAFolderOpenToEveryoneIsNotScheduledAndIsNamed) {
  for (const wchar_t* below : {L"licenses.db", L"Sub\\held.db"}) {
    SCOPED_TRACE(ToNarrow(below));
    Install();
    TScopeExit clean([] { CleanProduct(); });
    const std::wstring data = ProductFolder() + L"Data";
    const std::wstring held = data + L"\\" + below;
    if (!FileExists(held)) WriteTextFile(held, "the product's");
    ASSERT_TRUE(OpenFolderToEveryone(data));
    const std::wstring heldElsewhere = ProductFolder() + L"notes.txt";
    WriteTextFile(heldElsewhere, "a file of the product");
    std::optional<THeldFile> holder(std::in_place, held);
    std::optional<THeldFile> otherHolder(std::in_place, heldElsewhere);
    const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(log));
    EXPECT_EQ(run.ExitCode, 1603u);
    EXPECT_TRUE(FileExists(held));
    EXPECT_EQ(ProductDeletionsPending(), std::vector<std::wstring>{heldElsewhere});
    const std::vector<TLogLine> refused = RefusedSchedules(ReadLog(log));
    ASSERT_EQ(refused.size(), 1u);
    ExpectRefusal(refused[0], held, data);
    const std::vector<TLogLine> failure = LinesOf(ReadLog(log), L"Failure");
    ASSERT_FALSE(failure.empty());
    const std::wstring& message = failure[0].Message;
    EXPECT_NE(message.find(held), std::wstring::npos) << ToNarrow(message);
    const size_t awaiting = message.find(rs_setup_AwaitingRestart.str());
    ASSERT_NE(awaiting, std::wstring::npos) << ToNarrow(message);
    EXPECT_NE(message.find(heldElsewhere, awaiting), std::wstring::npos) << ToNarrow(message);
    EXPECT_EQ(message.find(held, awaiting), std::wstring::npos) << "only what was scheduled is listed there";
    holder.reset();
    otherHolder.reset();
    DeleteFileW(log.c_str());
  }
}

// Every folder on the way to what the restart would delete by path is judged:
// with the folder that holds the product folder open to everyone, a user may
// rename the product folder away and put a link to a folder of theirs in its
// place before the restart. A held file is then neither deleted nor
// scheduled, the message names that folder, and the restart has nothing of
// the product's to delete.
TEST_F(Unattended, WithAFolderAboveTheProductFolderOpenToEveryoneNothingIsScheduledByPath) {
  Install();
  TScopeExit clean([] { CleanProduct(); });
  const std::wstring programs = ExcludeTrailingPathDelimiter(GetSpecialFolder(CSIDL_PROGRAM_FILES_OF_PROGRAM));
  const std::wstring held = ProductFolder() + L"notes.txt";
  WriteTextFile(held, "a file of the product");
  std::optional<THeldFile> holder(std::in_place, held);
  {
    TFolderOpenedToEveryone open(programs);
    ASSERT_TRUE(open.Opened());
    const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(log));
    EXPECT_EQ(run.ExitCode, 1603u);
  }
  EXPECT_TRUE(FileExists(held));
  for (const std::wstring& pending : PendingDeletions())
    EXPECT_FALSE(PathIsInFolder(pending, programs)) << "the restart would delete " << ToNarrow(pending);
  const std::vector<TLogLine> refused = RefusedSchedules(ReadLog(log));
  ASSERT_FALSE(refused.empty());
  ExpectRefusal(refused[0], held, programs);
  const std::vector<TLogLine> failure = LinesOf(ReadLog(log), L"Failure");
  ASSERT_FALSE(failure.empty());
  EXPECT_NE(failure[0].Message.find(held), std::wstring::npos) << ToNarrow(failure[0].Message);
  EXPECT_NE(failure[0].Message.find(programs), std::wstring::npos) << ToNarrow(failure[0].Message);
  holder.reset();
}

// Spellings that the system resolves into the product folder are refused by
// what the log's opener opened, never by how the path is written; a short
// name that resolves elsewhere, and any path while no product folder exists,
// takes the log.
TEST_F(Unattended, ALogIsRefusedByTheFolderItsPathResolvesToNotByItsSpelling) {
  const std::wstring programs = ExtractFilePath(ExcludeTrailingPathDelimiter(ProductFolder()));
  // Another name of the folder above the product folder: its short name where
  // the volume makes them, else a drive letter whose root it is (Wine's
  // volumes may make none). Wine shows that drive's root as a link to
  // the folder (it names the folder by its path on C:), and a link on the
  // log's path is refused wherever it leads: through the drive, a log into
  // another folder is refused too.
  wchar_t shortForm[MAX_PATH + 1] = {};
  std::wstring programsAlias =
      GetShortPathNameW(programs.c_str(), shortForm, MAX_PATH + 1) ? std::wstring(shortForm) : programs;
  // Made only when needed: Wine may name every path below the folder by the
  // drive once it exists.
  std::optional<TScratchDrive> drive;
  const bool throughDrive = programsAlias == programs;
  if (throughDrive) drive.emplace(programs);
  if (drive && drive->Letter()) programsAlias = std::wstring(1, drive->Letter()) + L":\\";
  ASSERT_NE(programsAlias, programs) << "no other name of the folder to spell the log with";
  TScopeExit removeOther([&] { RemoveTree(programs + L"Other"); });
  struct TCase {
    const char* Name;
    bool Installed;
    std::wstring Log;
    DWORD ExitCode;
  };
  const TCase cases[] = {
      {"a trailing dot on the product folder", true, programs + L"Keepcase.\\removal.log", 1622},
      {"another name of the folder above it", true, programsAlias + L"Keepcase\\removal.log", 1622},
      {"the \\\\?\\ form", true, L"\\\\?\\" + ProductFolder() + L"removal.log", 1622},
      {"another name of the folder above it, into another folder", true, programsAlias + L"Other\\removal.log",
       throughDrive ? 1622u : 0u},
      {"beside a product folder that does not exist", false, programs + L"Other\\removal.log", 0},
  };
  ASSERT_TRUE(ForceDirectories(programs + L"Other"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Clean();
    if (c.Installed) Install();
    const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(c.Log));
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_FALSE(run.WindowSeen);
    if (c.ExitCode == 1622) {
      ExpectProductInPlace();
      EXPECT_FALSE(FileExists(ProductFolder() + L"removal.log")) << "the log is never made";
    } else {
      ExpectServicesAndKeyGone();
      EXPECT_FALSE(DirectoryExists(ProductFolder()));
      const std::vector<TLogLine> lines = ReadLog(c.Log);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().Message, L"exit code 0");
    }
  }
}

// Another program holds the product folder open and lets others delete it:
// the removal only marks it for deletion, and its name stays until that
// program lets go. Exit code 0 promises that the name is gone.
TEST_F(Unattended, AProductFolderHeldWithDeleteSharingEndsWith3010WhileItsNameStays) {
  Install();
  TScopeExit clean([] { CleanProduct(); });
  const std::wstring folder = ExcludeTrailingPathDelimiter(ProductFolder());
  TOwnedKernelHandle holder(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(holder);

  const TWatchedRun run = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(log));
  ExpectHeldProductFolderScheduled(run.ExitCode);
  ExpectServicesAndKeyGone();
  const std::vector<TLogLine> restart = LinesOf(ReadLog(log), L"Restart");
  ASSERT_EQ(restart.size(), 1u);
  EXPECT_EQ(restart[0].Level, L"Warning");
  EXPECT_TRUE(restart[0].Message.starts_with(
      folder + L"\\: removed, but its name stays while another program holds it open (system error 303: "))
      << ToNarrow(restart[0].Message);
  holder.Reset();
  EXPECT_TRUE(WaitUntil([&] { return !FolderLists(ExtractFilePath(folder), L"Keepcase"); }))
      << "the name goes with its holder";
}

TEST_F(Unattended, TheLogOfAFullRunHasALinePerStepAndTheExitCodeLast) {
  Install();
  // What the folder's step finds: everything below the product folder but
  // the product's own files, which the step before deletes; the folder itself
  // is one more folder removed. The two counts differ, so that a line that
  // gives one in the other's place is seen.
  int filesBelow = 0, foldersBelow = 0;
  VisitFolderTree(ProductFolder(), [&](const std::wstring&, unsigned long aAttributes) {
    ++((aAttributes & FILE_ATTRIBUTE_DIRECTORY) ? foldersBelow : filesBelow);
  });
  filesBelow -= static_cast<int>(std::size(kProductFiles));
  ASSERT_NE(filesBelow, foldersBelow + 1) << "the fixture must tell the two counts apart";
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  EXPECT_EQ(RunAndWait(Uninstaller() + L" /CheckVersionBeforeInstall /log " + Quoted(log)), 0u);
  GetLocalTime(&after);
  ExpectServicesAndKeyGone();
  EXPECT_FALSE(DirectoryExists(ProductFolder()));

  // Each line is found by what it says, not by where it stands, so that a
  // step added to the removal changes no line here.
  const std::vector<TLogLine> lines = ReadLog(log);
  ASSERT_GE(lines.size(), 2u);
  for (const TLogLine& line : lines) EXPECT_EQ(line.Unit, L"uninstall");
  EXPECT_EQ(lines.front().Step, L"Start");
  EXPECT_EQ(lines.back().Step, L"Exit");
  EXPECT_EQ(lines.back().Message, L"exit code 0");

  // The start's full local date and time with the offset from UTC come first,
  // ahead of the program's path.
  const std::wstring& start = lines[0].Message;
  const TStartTime started = ReadStartTime(start);
  ASSERT_TRUE(started.Read) << ToNarrow(start);
  EXPECT_LE(TimeKey(before), TimeKey(started.Local)) << ToNarrow(start);
  EXPECT_LE(TimeKey(started.Local), TimeKey(after)) << ToNarrow(start);
  EXPECT_EQ(started.OffsetMinutes, LocalOffsetMinutes()) << ToNarrow(start);
  EXPECT_EQ(lines[0].Time.substr(0, 2), Format(L"%.2d", {started.Local.wDay})) << "the time column, as it was";
  EXPECT_EQ(start.find(TestBinFolder() + L"uninstall.exe, version " + UNINSTALL_VERSION +
                       L"; arguments: \"/CheckVersionBeforeInstall\" \"/log\" \"" + log + L"\"; user: "),
            28u)
      << ToNarrow(start);
  EXPECT_NE(start.find(L"; administrator rights: yes; language: 1049"), std::wstring::npos) << ToNarrow(start);
  const std::vector<TLogLine> gate = LinesOf(lines, L"Version gate");
  ASSERT_EQ(gate.size(), 2u);
  EXPECT_EQ(gate[1].Message, L"the removal goes on");  // a copy named uninstall never ends early

  // The steps in the run's language (Cyrillic, intact), in their order, each
  // with its own lines between its start and its end, which tells what it
  // did and the time it took.
  const std::vector<TLogLine> begun = LinesOf(lines, L"Step");
  std::vector<std::wstring> names;
  for (const TLogLine& line : begun) names.push_back(line.Message);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Остановка служб", L"Удаление файлов", L"Удаление папки программы",
                                              L"Удаление записи из списка программ"}));
  const struct {
    const wchar_t* Name;
    std::vector<std::wstring> Kinds;  // of the lines between the start and the end
    const wchar_t* End;               // how the end line begins
  } steps[] = {
      {L"Остановка служб", {L"Services", L"Services", L"Services", L"Services"},
       L"Остановка служб: 2 of 2 services found, stopped and deleted, took "},
      {L"Удаление файлов", {L"Files", L"Files", L"Files", L"Files"},
       L"Удаление файлов: 4 of 4 product files deleted, took "},
      {L"Удаление папки программы", {L"Folder"}, L"Удаление папки программы: "},
      {L"Удаление записи из списка программ", {L"Uninstall key"}, L"Удаление записи из списка программ: took "},
  };
  for (const auto& step : steps) {
    const std::vector<TLogLine> own = StepLines(lines, step.Name);
    ASSERT_GE(own.size(), 2u) << ToNarrow(step.Name);
    const std::vector<TLogLine> inner(own.begin() + 1, own.end() - 1);
    EXPECT_EQ(Steps(inner), step.Kinds) << ToNarrow(step.Name);
    const TLogLine& end = own.back();
    EXPECT_EQ(end.Step, L"Step end");
    EXPECT_EQ(end.Level, L"Info");
    EXPECT_EQ(end.Message.rfind(step.End, 0), 0u) << ToNarrow(end.Message);
    EXPECT_TRUE(end.Message.ends_with(L" s")) << ToNarrow(end.Message);
  }
  // Nothing but the steps' own lines between the gate and the exit code.
  size_t stepLines = 0;
  for (const auto& step : steps) stepLines += StepLines(lines, step.Name).size();
  EXPECT_EQ(lines.size(), 1 + gate.size() + stepLines + 1) << "the start, the gate, the steps, the exit code";

  const std::vector<TLogLine> services = LinesOf(lines, L"Services");
  ASSERT_EQ(services.size(), 4u);
  EXPECT_EQ(services[0].Message, L"Pavlar82 before stop and delete: running");
  EXPECT_EQ(services[1].Message, L"Pavlar82Sentinel before stop and delete: running");
  for (int i : {2, 3}) EXPECT_EQ(services[i].Message.find(L"running"), std::wstring::npos) << ToNarrow(services[i].Message);
  const std::vector<TLogLine> files = LinesOf(lines, L"Files");
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].Message.rfind(L"Keepcase\\Pavlar.exe: deleted, attempts: ", 0), 0u) << ToNarrow(files[0].Message);
  EXPECT_EQ(files[2].Message, L"Keepcase\\libeay32.dll: deleted, attempts: 1");
  const std::vector<TLogLine> folder = LinesOf(lines, L"Folder");
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(folder[0].Level, L"Info");
  EXPECT_NE(folder[0].Message.find(L"left: 0"), std::wstring::npos) << ToNarrow(folder[0].Message);
  const std::vector<TLogLine> key = LinesOf(lines, L"Uninstall key");
  ASSERT_EQ(key.size(), 1u);
  EXPECT_EQ(key[0].Message, std::wstring(L"HKLM\\") + kProductKey + L": present before, not present now");
  const std::vector<TLogLine> folderStep = StepLines(lines, L"Удаление папки программы");
  ASSERT_FALSE(folderStep.empty());
  EXPECT_NE(folderStep.back().Message.find(Format(L": %d files and %d folders deleted, 0 left (counted first for "
                                                  L"the window: %d files and %d folders, in ",
                                                  {filesBelow, foldersBelow + 1, filesBelow, foldersBelow})),
            std::wstring::npos)
      << ToNarrow(folderStep.back().Message);
}

TEST_F(Unattended, ASecondRunWhileOneIsRemovingEndsWith1618AndTheFirstCompletes) {
  Install(L"/slowstop:5000");
  TProgramRun first(Uninstaller());
  ASSERT_NE(first.WaitForWindow(L"TLogo"), nullptr);  // it holds the removal by now

  const TWatchedRun quiet = RunWatched(Uninstaller() + L" /quiet /log " + Quoted(log));
  EXPECT_EQ(quiet.ExitCode, 1618u);
  EXPECT_FALSE(quiet.WindowSeen);
  const std::vector<TLogLine> lines = ReadLog(log);
  EXPECT_EQ(Steps(lines), (std::vector<std::wstring>{L"Start", L"Failure", L"Exit"}));
  if (lines.size() == 3) {
    EXPECT_EQ(lines[1].Message, rs_setup_UninstallRunning.str());
    EXPECT_EQ(lines[2].Message, L"exit code 1618");
  }

  TProgramRun shown(Uninstaller());
  EXPECT_EQ(DialogTextThenOk(shown), rs_setup_UninstallRunning.str());
  EXPECT_EQ(shown.WaitForExit(), 1618u);

  EXPECT_EQ(first.WaitForExit(), 0u);
  ExpectServicesAndKeyGone();
  EXPECT_FALSE(DirectoryExists(ProductFolder()));
}

TEST_F(Unattended, TheSplashKeepsAnsweringAndNamesTheStepWhileAServiceStopsSlowly) {
  Install(L"/slowstop:8000");
  TProgramRun run(Uninstaller());
  HWND splash = run.WaitForWindow(L"TLogo");
  ASSERT_NE(splash, nullptr);
  HWND stepLine = nullptr;
  WaitUntil([&] { return (stepLine = ChildAt(splash, 105, 60)) != nullptr; });
  ASSERT_NE(stepLine, nullptr);
  WaitUntil([&] { return !StoredWindowText(stepLine).empty(); });
  EXPECT_EQ(StoredWindowText(stepLine), L"Остановка служб");

  // A message sent to it returns at once, again and again, while the service takes its time.
  for (int i = 0; i < 5; ++i) {
    const ULONGLONG sent = GetTickCount64();
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(splash, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_LT(GetTickCount64() - sent, 1000u);
    Sleep(300);  // the pings spread over the stop: the answers at any time are what is tested
  }

  // Covered by a black window and uncovered again, it paints itself anew.
  RECT frame;
  GetWindowRect(splash, &frame);
  {
    TCoverWindow cover(frame);
    EXPECT_FALSE(CaptureScreen(frame).HasOtherThan(RGB(0, 0, 0), {0, 0, 381, 124}, 8)) << "the cover is up";
  }
  const auto framed = [&](const TPixels& aShot) {
    return aShot.Pixel(0, 0) == RGB(181, 181, 181) && aShot.HasOtherThan(RGB(0, 0, 0), {1, 1, 380, 123}, 8) &&
           aShot.HasOtherThan(RGB(255, 255, 255), {105, 60, 361, 76});
  };
  WaitUntil([&] { return framed(CaptureScreen(frame)); });
  ASSERT_EQ(run.WaitForExit(0), STILL_ACTIVE) << "the service is still stopping";
  const TPixels shot = CaptureScreen(frame);
  EXPECT_EQ(shot.Pixel(0, 0), RGB(181, 181, 181)) << "the frame is back";
  EXPECT_TRUE(shot.HasOtherThan(RGB(0, 0, 0), {1, 1, 380, 123}, 8));
  EXPECT_TRUE(shot.HasOtherThan(RGB(255, 255, 255), {105, 60, 361, 76})) << "the step line is drawn";

  EXPECT_EQ(run.WaitForExit(), 0u);
  ExpectServicesAndKeyGone();
}

// Wine runs every program as an administrator, so the check's answer comes
// through its seam: the entry probe (the real entry, units and dialogs) with
// "/notadmin". Its removal would fail with 1603 ("/fail:"); it never runs.
TEST(UnattendedEntry, WithoutAdministratorRightsTheRunSaysSoAndTouchesNothing) {
  const std::wstring probe = Quoted(TestBinFolder() + L"entry-probe.exe") + L" /notadmin /fail:removed -en";
  const TStoredLanguage found;
  TStoredLanguage::Set(L"1049");
  {
    TProgramRun run(probe);
    EXPECT_EQ(DialogTextThenOk(run), rs_setup_UninstallAdminNeed.str());
    EXPECT_EQ(run.WaitForExit(), 1625u);
  }
  TTempFolder logs;
  const TWatchedRun quiet = RunWatched(probe + L" /quiet /log " + Quoted(logs / L"run.log"));
  EXPECT_EQ(quiet.ExitCode, 1625u);
  EXPECT_FALSE(quiet.WindowSeen);
  const std::vector<TLogLine> lines = ReadLog(logs / L"run.log");
  ASSERT_EQ(Steps(lines), (std::vector<std::wstring>{L"Start", L"Failure", L"Exit"}));
  EXPECT_NE(lines[0].Message.find(L"; administrator rights: no;"), std::wstring::npos) << ToNarrow(lines[0].Message);
  EXPECT_EQ(lines[1].Message, rs_setup_UninstallAdminNeed.str());
  EXPECT_EQ(lines[2].Message, L"exit code 1625");

  EXPECT_EQ(TStoredLanguage::Get(), L"1049") << "the language switch was not stored either";
}

// The template of generation mode is written at the units' shutdown, after
// the removal has ended with 0; held by another program then, the write fails
// and the run ends with 1603 all the same. The log says why, and its last line
// is the code the process ends with. (The entry probe copied into a folder of
// its own, so that its template lies there.)
TEST(UnattendedEntry, AShutdownThatFailsIsLoggedBeforeTheExitCodeItChanged) {
  TTempFolder folder;
  const std::wstring probe = folder / L"Probe.exe", template_ = folder / L"Probe.lang", log = folder / L"run.log";
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"entry-probe.exe").c_str(), probe.c_str(), FALSE));
  TProgramRun run(Quoted(probe) + L" -GenAll /passive /sleep:2000 /log " + Quoted(log));
  ASSERT_NE(run.WaitForWindow(L"TLogo"), nullptr);
  {
    const THeldFile held(template_);
    EXPECT_EQ(run.WaitForExit(), 1603u);
  }
  const std::vector<TLogLine> lines = ReadLog(log);
  ASSERT_GE(lines.size(), 2u);
  const TLogLine& failure = lines[lines.size() - 2];
  EXPECT_EQ(failure.Step, L"Failure");
  EXPECT_EQ(failure.Level, L"Error");
  EXPECT_EQ(failure.Message, OneLine(L"the program's shutdown failed: Unable to write to " + template_ + L"\r\n" +
                                     EOSError(ERROR_SHARING_VIOLATION).Message()));
  EXPECT_EQ(lines.back().Step, L"Exit");
  EXPECT_EQ(lines.back().Message, L"exit code 1603");
}

namespace {

// The machine's settings folder steps aside for the life of the object, and
// comes back (whatever a run made in its place removed first).
struct TSettingsAside {
  const std::wstring Folder = ExcludeTrailingPathDelimiter(SettingsFolder());
  const std::wstring Kept = Folder + L".kept";
  const bool Moved = MoveFileW(Folder.c_str(), Kept.c_str()) != FALSE;
  ~TSettingsAside() {
    if (!Moved) return;
    RemoveTree(Folder);
    MoveFileW(Kept.c_str(), Folder.c_str());
  }
};

bool SettingsFolderExists() {
  const std::wstring folder = ExcludeTrailingPathDelimiter(SettingsFolder());
  return FolderLists(ExtractFilePath(folder), ExtractFileName(folder));
}

}  // namespace

// Earlier releases read the stored language, which made the settings folder,
// before they checked for administrator rights: a standard user's run left a
// folder of that user's, which every later administrator's run refuses.
TEST(UnattendedEntry, WithoutAdministratorRightsNothingMachineWideIsCreated) {
  TTempFolder logs;
  const TSettingsAside aside;
  ASSERT_TRUE(aside.Moved);
  const std::wstring probe = Quoted(TestBinFolder() + L"entry-probe.exe") + L" /notadmin /fail:removed /quiet";
  EXPECT_EQ(RunAndWait(probe + L" -ru /log " + Quoted(logs / L"run.log")), 1625u);
  EXPECT_FALSE(SettingsFolderExists());
  const std::vector<TLogLine> lines = ReadLog(logs / L"run.log");
  ASSERT_FALSE(lines.empty());
  // The switch chooses for the run alone.
  EXPECT_NE(lines[0].Message.find(L"; language: 1049"), std::wstring::npos) << ToNarrow(lines[0].Message);
  EXPECT_EQ(RunAndWait(probe + L" /?"), 0u);
  EXPECT_FALSE(SettingsFolderExists());
}

// An administrator's run refuses a settings folder that an ordinary user
// owns (the probe's seam gives it that owner): the refusal goes to the log,
// the run goes on in the machine's default language, and nothing is stored.
// Once the folder is an administrator's again, the switch is stored.
TEST(UnattendedEntry, ASettingsFolderAnOrdinaryUserOwnsIsPassedOverAndLogged) {
  const TStoredLanguage found;
  TStoredLanguage::Set(L"1049");
  TTempFolder logs;
  const std::wstring probe = Quoted(TestBinFolder() + L"entry-probe.exe") + L" /quiet -en";
  EXPECT_EQ(RunAndWait(probe + L" /plantedsettings /log " + Quoted(logs / L"run.log")), 0u);
  const std::vector<TLogLine> lines = ReadLog(logs / L"run.log");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].Message.find(L"; language: 1033"), std::wstring::npos) << ToNarrow(lines[0].Message);
  EXPECT_EQ(lines[1].Step, L"Settings");
  EXPECT_EQ(lines[1].Level, L"Warning");
  EXPECT_EQ(lines[1].Message, SettingsFolder() + L" belongs to S-1-5-21-1004336348-1177238915-682003330-1001, not to "
                                                 L"the system, the administrators or this user: not used");
  EXPECT_EQ(TStoredLanguage::Get(), L"1049");

  EXPECT_EQ(RunAndWait(probe), 0u);
  EXPECT_EQ(TStoredLanguage::Get(), L"1033");
}

// Settings that raise where the run settles its language (the probe's seam
// has the look at the settings folder's owner raise): the run goes on in the
// machine's default language, the log says why the settings were passed
// over, and the exit code is the removal's own, whichever it is.
TEST(UnattendedEntry, SettingsThatRaiseWhereTheLanguageIsSettledLeaveTheExitCodeToTheRemoval) {
  const TStoredLanguage found;
  TStoredLanguage::Set(L"1049");
  struct TCase {
    const wchar_t* Removal;  // the probe's switch for what its removal does
    DWORD ExitCode;
  };
  for (const TCase& c : {TCase{L"", 0}, TCase{L"/restart", 3010}, TCase{L"/fail:", 1603}}) {
    SCOPED_TRACE(ToNarrow(c.Removal));
    TTempFolder logs;
    EXPECT_EQ(RunAndWait(Quoted(TestBinFolder() + L"entry-probe.exe") + L" /quiet /raisingsettings " + c.Removal +
                         L" /log " + Quoted(logs / L"run.log")),
              c.ExitCode);
    const std::vector<TLogLine> lines = ReadLog(logs / L"run.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].Message.find(L"; language: 1033"), std::wstring::npos) << ToNarrow(lines[0].Message);
    const std::vector<TLogLine> settings = LinesOf(lines, L"Settings");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].Level, L"Warning");
    EXPECT_EQ(settings[0].Message,
              OneLine(L"the settings are not used: " + EOSError(ERROR_INVALID_SECURITY_DESCR).Message()));
    EXPECT_EQ(lines.back().Message, L"exit code " + std::to_wstring(c.ExitCode));
  }
  EXPECT_EQ(TStoredLanguage::Get(), L"1049");
}

// Nothing about the settings stops a removal: a file an ordinary user put at
// the settings folder's name before any administrator's run, or the settings
// file held without sharing, once kept every removal from starting (1603).
// The run goes on in the language it would have used, and the log says why
// the settings were passed over. A copy of the program with the English file
// shows which language that is: English is this machine's default.
TEST_F(Unattended, SettingsThatCannotBeUsedNeverStopTheRemoval) {
  TTempFolder folder;
  const std::wstring program = CopyProgramWithEnglish(folder.Path());
  ASSERT_FALSE(HasFailure());
  const TStoredLanguage found;
  const std::wstring held = OneLine(SettingsFile() + L"\r\n" + EOSError(ERROR_SHARING_VIOLATION).Message());
  enum TBlock { bFileAtFoldersName, bFileHeld };
  struct TCase {
    const char* Case;
    TBlock Block;
    const wchar_t* Stored;  // null: the settings are out of the way
    const wchar_t* Switch;
    const wchar_t* Language;
    const wchar_t* FirstStep;
    std::wstring Warning;
  };
  const TCase cases[] = {
      {"a file at the settings folder's name", bFileAtFoldersName, nullptr, L"", L"1033", L"Stopping the services",
       L"the stored language is not read: " + OneLine(SettingsFile() + L"\r\n" + EOSError(ERROR_DIRECTORY).Message())},
      {"the settings file held without sharing", bFileHeld, L"1049", L"", L"1033", L"Stopping the services",
       L"the stored language is not read: " + held},
      {"-ru while the settings file is held", bFileHeld, L"1033", L" -ru", L"1049", L"Остановка служб",
       L"the language 1049 is not stored: Unable to write to " + held},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    Install();
    if (c.Stored) TStoredLanguage::Set(c.Stored);
    DeleteFileW(log.c_str());
    TWatchedRun run;
    {
      std::optional<TSettingsAside> aside;
      TOwnedKernelHandle holder;
      if (c.Block == bFileAtFoldersName) {
        aside.emplace();
        ASSERT_TRUE(aside->Moved);
        WriteTextFile(aside->Folder, "");
      } else {
        holder.Reset(CreateFileW(SettingsFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
      }
      run = RunWatched(Quoted(program) + L" /quiet /log " + Quoted(log) + c.Switch);
      if (aside) DeleteFileW(aside->Folder.c_str());
    }
    EXPECT_EQ(run.ExitCode, 0u);
    ExpectServicesAndKeyGone();
    EXPECT_FALSE(DirectoryExists(ProductFolder()));

    const std::vector<TLogLine> lines = ReadLog(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].Message.find(std::wstring(L"; language: ") + c.Language), std::wstring::npos)
        << ToNarrow(lines[0].Message);
    const std::vector<TLogLine> settings = LinesOf(lines, L"Settings");
    EXPECT_EQ(settings.size(), 1u);
    if (!settings.empty()) {
      EXPECT_EQ(settings[0].Level, L"Warning");
      EXPECT_EQ(settings[0].Message, c.Warning);
    }
    const std::vector<TLogLine> steps = LinesOf(lines, L"Step");
    EXPECT_EQ(steps.empty() ? L"" : steps[0].Message, c.FirstStep) << "the run's language";
    EXPECT_EQ(lines.back().Message, L"exit code 0");
  }
}

// A machine whose common and user application-data folders cannot be had (here
// both registered as a path through a file) has no settings folder to name.
// Once, the program then named "\HelmEquipment\" on whatever drive was
// current and refused it by its owner; now the settings are a preference that
// cannot be had: one warning with the system's reason, and the removal's own
// exit code. Nothing is made at the current drive's root.
TEST_F(Unattended, WithoutAnApplicationDataFolderTheSettingsAreAWarningAndNoDriveRootIsNamed) {
  Install();
  TTempFolder folder, scratch;
  WriteTextFile(folder / L"file", "a file where a folder should be");
  // The run's current drive is a scratch drive, whose root shows what a
  // path without its drive would have reached.
  const TScratchDrive drive(scratch.Path());
  ASSERT_NE(drive.Letter(), 0);
  {
    TUserShellFolder machineData(L"Common AppData", HKEY_LOCAL_MACHINE), userData(L"AppData");
    ASSERT_TRUE(machineData.Set(folder / L"file\\ProgramData"));
    ASSERT_TRUE(userData.Set(folder / L"file\\AppData"));
    DeleteFileW(log.c_str());
    wchar_t current[MAX_PATH + 1] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH + 1, current), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW((std::wstring(1, drive.Letter()) + L":\\").c_str()));
    const DWORD exitCode = RunAndWait(Uninstaller() + L" /quiet /log " + Quoted(log));
    SetCurrentDirectoryW(current);
    EXPECT_EQ(exitCode, 0u);
  }
  EXPECT_EQ(ListTree(scratch.Path()), std::vector<std::wstring>{}) << "made at the current drive's root";
  ExpectServicesAndKeyGone();
  EXPECT_FALSE(DirectoryExists(ProductFolder()));
  const std::vector<TLogLine> lines = ReadLog(log);
  const std::vector<TLogLine> settings = LinesOf(lines, L"Settings");
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].Level, L"Warning");
  EXPECT_EQ(settings[0].Message.rfind(L"the settings are not used: ", 0), 0u) << ToNarrow(settings[0].Message);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().Message, L"exit code 0");
}
