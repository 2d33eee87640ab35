// Finding the uninstaller's own parts inside the product folder however its
// path is spelt: as it stands, through short names, and longer than MAX_PATH
// once the short names are spelt out. Real folders in a temporary folder; the
// program's path comes through the base library's seam, as Wine starts no
// program from such a folder.
#include "common/Product.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "LongPaths.h"
#include "ProgramPaths.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "TestSupport.h"

namespace {

std::wstring GProgram;

// Test double for the program's own path: answers as the system does.
DWORD WINAPI ProgramAt(HMODULE, LPWSTR aBuffer, DWORD aSize) {
  const size_t copied = std::min<size_t>(GProgram.size(), aSize - 1);
  std::copy_n(GProgram.begin(), copied, aBuffer);
  aBuffer[copied] = L'\0';
  if (copied < GProgram.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return aSize;
  }
  return static_cast<DWORD>(copied);
}

std::wstring ShortForm(const std::wstring& aPath) {
  std::wstring path(32768, L'\0');
  path.resize(GetShortPathNameW(aPath.c_str(), path.data(), static_cast<DWORD>(path.size())));
  return path;
}

}  // namespace

TEST(UninstallerParts, TheProgramIsFoundBelowTheProductFolderHoweverItsPathIsSpelt) {
  TTempFolder temp;
  const std::wstring product = temp / L"Product Folder Of Some Length";
  // Deep enough that the path spelt out is longer than MAX_PATH.
  std::wstring relative;
  for (int i = 0; i < 5; ++i) relative += L"Подпапка номер " + std::to_wstring(i) + L" с длинным именем для проверки\\";
  const std::wstring program = product + L"\\" + relative + L"uninstall.exe";
  WriteTextFile(ExtendedLengthPath(program), "program");
  ASSERT_GT(program.size(), static_cast<size_t>(MAX_PATH));
  const std::wstring shortForm = ShortForm(program);
  ASSERT_LT(shortForm.size(), static_cast<size_t>(MAX_PATH)) << ToNarrow(shortForm);

  const std::wstring folder = ExtendedLengthPath(product);
  const std::wstring expected = folder + L"\\" + relative + L"uninstall.exe";
  TScopeExit restore([] { SetModuleFileNameSource(nullptr); });
  SetModuleFileNameSource(ProgramAt);
  for (const std::wstring& spelt : {program, shortForm}) {
    GProgram = spelt;
    const TUninstallerParts parts = UninstallerPartsIn(folder);
    EXPECT_EQ(parts.Program, expected) << ToNarrow(spelt);
    EXPECT_EQ(parts.LanguageFolder, folder + L"\\" + relative + L"uninstall") << ToNarrow(spelt);
  }
  // A program elsewhere has no parts in the folder.
  GProgram = temp / L"uninstall.exe";
  WriteTextFile(GProgram, "program");
  EXPECT_TRUE(UninstallerPartsIn(folder).Empty());
}
