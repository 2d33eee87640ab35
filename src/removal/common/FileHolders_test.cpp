#include "common/FileHolders.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

// Wine's Restart Manager answers every question and names nobody, so there
// the answer is empty; on Windows it names this test program.
TEST(FileHolders, NameTheProgramsThatHoldAFileWhereTheSystemCanSay) {
  TTempFolder temp;
  WriteTextFile(temp / L"held.txt", "held");
  WriteTextFile(temp / L"free.txt", "free");
  THeldFile holder(temp / L"held.txt");

  EXPECT_TRUE(ProgramsHoldingFile(temp / L"free.txt").empty());
  EXPECT_TRUE(ProgramsHoldingFile(temp / L"missing.txt").empty());
  const std::vector<std::wstring> holders = ProgramsHoldingFile(temp / L"held.txt");
  if (RunningUnderWine()) {
    EXPECT_TRUE(holders.empty());
  } else {
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_NE(holders[0].find(L" (" + std::to_wstring(GetCurrentProcessId()) + L")"), std::wstring::npos);
  }
}
