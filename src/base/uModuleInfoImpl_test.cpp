/*
 * Checks the module-information service as callers use it, looked up by identifier, first inside
 * the test program and then in a separate probe program run under another name. The lookups need
 * the service registered beforehand, which happens outside these tests.
 */
#include <gtest/gtest.h>

#include <map>

#include "BaseInterfaces.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "uInterfaces.h"
#include "uModuleInfoImpl.h"

namespace {

TInterfaceRef<IModuleInfoAccessor> LookUpModuleInfo() {
  return InterfaceCast<IModuleInfoAccessor>(
      TRegisteredInterfaces::Default().GetInterfaceImplementer(IModuleInfoAccessor::IID));
}

// "question=answer" lines of the probe's UTF-8 answer file.
std::map<std::wstring, std::wstring> ReadAnswers(const std::wstring& aPath) {
  std::map<std::wstring, std::wstring> answers;
  std::wstring text = ToWide(ReadTextFile(aPath));
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L"\r\n", start);
    // The last line may lack its line break; it then runs to the end of the text.
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    size_t equals = line.find(L'=');
    // Splits at the first equals sign, so a value may contain more of them; a line without one is
    // skipped.
    if (equals != std::wstring::npos) answers[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 2;
  }
  return answers;
}

TEST(ModuleInfoAccessor, IsRegisteredAndMadeAfreshForEachLookup) {
  TInterfaceRef<IModuleInfoAccessor> first = LookUpModuleInfo();
  TInterfaceRef<IModuleInfoAccessor> second = LookUpModuleInfo();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // Both references are still held here, so the second object cannot have reused the first one's
  // address.
  EXPECT_NE(first.Get(), second.Get());
}

TEST(ModuleInfoAccessor, DescribesTheTestProgram) {
  TInterfaceRef<IModuleInfoAccessor> info = LookUpModuleInfo();
  EXPECT_EQ(info->Name(false), TestBinFolder() + L"base_tests.exe");
  EXPECT_EQ(info->Name(true), L"base_tests");
  EXPECT_EQ(info->PlatformBit(), L"i386");
  // The prefix reports Windows 7.
  EXPECT_EQ(info->Platform(false), L"Windows 7");
  EXPECT_EQ(info->Platform(true), L" (W)");
  // The stored text, though the test program's fixed version is 1.0.0.7.
  EXPECT_EQ(info->Version(), L"1.0.0.0");
  EXPECT_EQ(info->VersionName(), L"1.0.0.0");
}

TEST(ModuleInfoAccessor, NamesAProgramCalledUninstall) {
  TTempFolder folder;
  const std::wstring program = folder / L"Uninstall.exe";
  // The probe is copied under the new name because the service reports the name of the file
  // actually running.
  ASSERT_TRUE(CopyFileW((TestBinFolder() + L"moduleinfo-probe.exe").c_str(), program.c_str(), FALSE));
  const std::wstring answerFile = folder / L"answers.txt";
  // The quotes keep each path a single argument even when the temporary folder has spaces in it.
  EXPECT_EQ(RunAndWait(L"\"" + program + L"\" \"" + answerFile + L"\""), 0u);

  std::map<std::wstring, std::wstring> answers = ReadAnswers(answerFile);
  // Looking up an absent key gives an empty string, so this also holds when the probe wrote no
  // error line.
  EXPECT_EQ(answers[L"error"], L"");
  EXPECT_EQ(answers[L"Name(true)"], L"Uninstall");
  EXPECT_TRUE(SameText(answers[L"Name(false)"], program)) << ToNarrow(answers[L"Name(false)"]);
  EXPECT_EQ(answers[L"PlatformBit"], L"i386");
  // The probe carries no version resource.
  EXPECT_EQ(answers[L"Version"], L"");
  EXPECT_EQ(answers.count(L"Version"), 1u);
}

}  // namespace
