#include <gtest/gtest.h>

#include "SysUtils.h"
#include "TestSupport.h"
#include "uVersionInfo.h"

namespace {

// What a version reader answers about one file.
struct TAnswers {
  bool Valid;
  bool HasFixed;
  std::wstring Translation;
  std::wstring FileVersion;
  std::wstring ProductName;
  int32_t MS, LS;
};

TAnswers AnswersFor(const std::wstring& aFileName) {
  TVersionInfo info(aFileName);
  TLongVersion version = info.FileLongVersion();
  return {info.FValid,           info.FixedFileInfo() != nullptr, info.GetTranslationString(),
          info.FileVersion(),    info.GetVerValue(L"ProductName"), version.MS,
          version.LS};
}

TEST(VersionInfo, AnswersForEachKindOfFile) {
  struct TCase {
    const wchar_t* File;  // in the bin folder
    TAnswers Expected;
  };
  const TCase cases[] = {
      // No resource at all: nothing to read, every text empty.
      {L"version-none.exe", {false, false, L"", L"", L"", 0, 0}},
      {L"no such file.exe", {false, false, L"", L"", L"", 0, 0}},
      // No "FileVersion" text: the fixed version stands in for it.
      {L"version-fixed-only.exe", {true, true, L"041904E3", L"1.2.3.4", L"Fixture", 0x00010002, 0x00030004}},
      // No translation table: every string lookup misses, even "FileVersion".
      {L"version-no-translation.exe", {true, true, L"", L"5.6.7.8", L"", 0x00050006, 0x00070008}},
      // The program itself.
      {L"uninstall.exe", {true, true, L"040904E4", L"1.0.0.0", L"Corvane Suite", 0x00010000, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToNarrow(c.File));
    TAnswers got = AnswersFor(TestBinFolder() + c.File);
    EXPECT_EQ(got.Valid, c.Expected.Valid);
    EXPECT_EQ(got.HasFixed, c.Expected.HasFixed);
    EXPECT_EQ(got.Translation, c.Expected.Translation);
    EXPECT_EQ(got.FileVersion, c.Expected.FileVersion);
    EXPECT_EQ(got.ProductName, c.Expected.ProductName);
    EXPECT_EQ(got.MS, c.Expected.MS);
    EXPECT_EQ(got.LS, c.Expected.LS);
  }
}

TEST(VersionInfo, KeepsItsOwnCopyOfTheNameAndTheRawBlock) {
  std::wstring name = TestBinFolder() + L"version-fixed-only.exe";
  TVersionInfo info(name);
  name.assign(name.size(), L'x');
  EXPECT_EQ(info.FileName(), TestBinFolder() + L"version-fixed-only.exe");
  ASSERT_NE(info.FSize, 0u);
  // The block starts with its own length, which fits in what was read, and
  // the key "VS_VERSION_INFO".
  WORD blockLength = *reinterpret_cast<const WORD*>(info.FBuffer.get());
  EXPECT_GT(blockLength, 0u);
  EXPECT_LE(blockLength, info.FSize);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(info.FBuffer.get() + 6)), L"VS_VERSION_INFO");
  EXPECT_EQ(info.GetTranslation() ? *info.GetTranslation() : 0u, 0x04E30419u);
}

TEST(VersionInfo, TheStoredTextWinsOverADifferentFixedVersion) {
  // The test program carries "1.0.0.0" as its text and 1.0.0.7 as its fixed version.
  std::unique_ptr<TVersionInfo> own = ModuleVersionInfo();
  EXPECT_EQ(own->FileName(), FullModuleFileName(nullptr));
  EXPECT_EQ(own->GetTranslationString(), L"040904E4");
  EXPECT_EQ(own->FileVersion(), L"1.0.0.0");
  EXPECT_EQ(own->FileLongVersion().LS, 7);
  EXPECT_EQ(own->FileLongVersion().All, 0x00010000);  // 1.0
}

TEST(VersionInfo, TheModuleIsTheTestProgramItself) {
  EXPECT_EQ(CurrentModule(), GetModuleHandleW(nullptr));
  EXPECT_EQ(ModuleFileName(), TestBinFolder() + L"base_tests.exe");
  EXPECT_TRUE(SameText(ExtractFileName(ModuleFileName()), L"base_tests.exe"));
}

}  // namespace
