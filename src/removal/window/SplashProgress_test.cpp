// A long removal as someone watching the splash sees it, read from outside
// the way a tool or a test reads it: the count line's window text and the
// bar's, while the real uninstall.exe deletes a product folder of thousands
// of files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/ProductFixture_test.h"
#include "ScreenCapture.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "WindowProbe.h"

namespace {

class SplashProgress : public testing::Test {
protected:
  void SetUp() override { CleanProduct(); }
  void TearDown() override { CleanProduct(); }
};

// Enough files that the delete takes a few seconds under Wine.
constexpr int kBulkFolders = 60;
constexpr int kFilesEach = 100;

void MakeBulkData(const std::wstring& aFolder) {
  ASSERT_TRUE(CreateDirectoryW(aFolder.c_str(), nullptr));
  for (int folder = 0; folder < kBulkFolders; ++folder) {
    const std::wstring sub = aFolder + L"\\part" + std::to_wstring(folder);
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    for (int file = 0; file < kFilesEach; ++file) {
      const std::wstring path = sub + L"\\record" + std::to_wstring(file) + L".dat";
      HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      ASSERT_NE(handle, INVALID_HANDLE_VALUE) << ToNarrow(path);
      CloseHandle(handle);
    }
  }
}

int FilesBelow(const std::wstring& aFolder) {
  const std::vector<std::wstring> entries = ListTree(aFolder);
  return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                        [](const std::wstring& aEntry) { return aEntry.back() != L'\\'; }));
}

// The numbers in aText in their order, their digit groups joined: "1 234 из
// 6 012" (no-break spaces) and "1,234 of 6,012" both give 1234 and 6012.
std::vector<long long> NumbersIn(const std::wstring& aText) {
  std::vector<long long> numbers;
  bool inNumber = false;
  for (size_t i = 0; i < aText.size(); ++i) {
    const wchar_t c = aText[i];
    if (c >= L'0' && c <= L'9') {
      if (!inNumber) numbers.push_back(0);
      numbers.back() = numbers.back() * 10 + (c - L'0');
      inNumber = true;
    } else if (inNumber && (c == L'\u00A0' || c == L',') && i + 1 < aText.size() && aText[i + 1] >= L'0' &&
               aText[i + 1] <= L'9') {
      continue;  // a group separator inside the number
    } else {
      inNumber = false;
    }
  }
  return numbers;
}

struct TSample {
  std::wstring CountLine;
  std::wstring Bar;
};

}  // namespace

// In Russian, the default, and in English chosen on the command line; each
// run saves the window as it was about half-way through the files
// (bin/splash-progress-*.png), the picture the README shows.
TEST_F(SplashProgress, ALargeFolderShowsARisingCountAgainstAFixedTotalAndTheRunEndsAsBefore) {
  struct TCase {
    const wchar_t* Switch;
    const wchar_t* FilesLine;
    const char* FolderStep;
    const char* Capture;
  };
  const TCase cases[] = {
      {L"", L"Удаление файлов: ", "Удаление папки программы: ", "ru"},
      {L" -en", L"Deleting files: ", "Removing the program's folder: ", "en"},
  };
  TTempFolder programFolder;
  const std::wstring english = CopyProgramWithEnglish(programFolder.Path());
  ASSERT_FALSE(HasFailure());
  const TStoredLanguage stored;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Capture);
    CleanProduct();
    TStoredLanguage::Set(L"1049");
    InstallProduct();
    MakeBulkData(ProductFolder() + L"Bulk");
    const int files = FilesBelow(ProductFolder());
    ASSERT_GE(files, kBulkFolders * kFilesEach);
    TTempFolder logFolder;
    const std::wstring log = logFolder / L"removal.log";

    TProgramRun run(L"\"" + english + L"\"" + c.Switch + L" /log \"" + log + L"\"");
    HWND splash = run.WaitForWindow(L"TLogo");
    ASSERT_NE(splash, nullptr);
    HWND countLine = ChildAt(splash, 105, 93);
    HWND bar = ChildAt(splash, 105, 81);
    ASSERT_NE(countLine, nullptr);
    ASSERT_NE(bar, nullptr);
    // Everything the two controls say while the run lasts, each change once.
    std::vector<TSample> samples;
    bool captured = false;
    while (run.FindAnyWindowNow(L"TLogo")) {
      TSample now{StoredWindowText(countLine), StoredWindowText(bar)};
      if (samples.empty() || samples.back().CountLine != now.CountLine || samples.back().Bar != now.Bar) {
        const std::vector<long long> figures = NumbersIn(now.CountLine);
        if (!captured && now.CountLine.rfind(c.FilesLine, 0) == 0 && figures.size() == 2 &&
            figures[0] * 2 >= figures[1]) {
          Sleep(150);  // for the text just set to be painted
          const TPixels shot = CaptureClientArea(splash);
          captured = SavePng(shot, TestBinFolder() + L"splash-progress-" + ToWide(c.Capture) + L".png");
        }
        samples.push_back(now);
      }
      Sleep(10);
    }
    EXPECT_EQ(run.WaitForExit(), 0u);
    ExpectProductGone();
    EXPECT_TRUE(captured) << "no look at the window half-way through the files";

    std::vector<long long> counts;
    long long total = -1;
    long long barDone = -1;
    for (const TSample& sample : samples) {
      const std::vector<long long> bar = NumbersIn(sample.Bar);
      if (sample.CountLine.rfind(c.FilesLine, 0) == 0) {
        const std::vector<long long> figures = NumbersIn(sample.CountLine);
        ASSERT_EQ(figures.size(), 2u) << ToNarrow(sample.CountLine);
        if (total < 0) total = figures[1];
        EXPECT_EQ(figures[1], total) << "the total does not change once known";
        if (counts.empty() || counts.back() != figures[0]) counts.push_back(figures[0]);
        ASSERT_EQ(bar.size(), 2u) << ToNarrow(sample.Bar);
        EXPECT_LT(bar[0], bar[1]) << "the bar is never full while files remain";
      }
      if (bar.size() == 2 && bar[1] > 0) {
        EXPECT_GE(bar[0], barDone) << "the bar never runs backwards";
        barDone = bar[0];
      }
    }
    ASSERT_GE(counts.size(), 3u) << "the count line showed too few counts to see it rise";
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << "the count rises";
    EXPECT_LT(counts.front(), counts.back());
    EXPECT_LE(counts.back(), total);
    // What the folder held when its step began: the bulk data and what the
    // product's own files, deleted the step before, left of the installation.
    EXPECT_GE(total, kBulkFolders * kFilesEach);
    EXPECT_LE(total, files);

    // The log gets each step's end, with what it did and its time; the
    // step's name is in the run's language, the rest in the log's English.
    const std::string text = ReadTextFile(log);
    const size_t folderEnd = text.find(c.FolderStep);
    ASSERT_NE(folderEnd, std::string::npos) << "the folder step's end\n" << text;
    EXPECT_GE(std::atoll(text.c_str() + folderEnd + std::strlen(c.FolderStep)), kBulkFolders * kFilesEach)
        << "files deleted in the folder step";
    EXPECT_NE(text.find(" left (counted first for the window: ", folderEnd), std::string::npos) << text;
    for (const char* step : {" 2 of 2 services found, stopped and deleted, took ", " of 4 product files deleted, took ",
                             ": took "})
      EXPECT_NE(text.find(step), std::string::npos) << step << "\n" << text;
    EXPECT_NE(text.find("exit code 0"), std::string::npos) << text;
  }
}
