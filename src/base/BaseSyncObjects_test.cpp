#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "BaseSyncObjects.h"

TEST(CriticalSection, SerializesThreadsAndLetsItsHolderEnterAgain) {
  TCriticalSection lock;
  long long counter = 0;  // deliberately not atomic: only the lock keeps it whole
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        TCriticalSectionGuard outer(lock);
        TCriticalSectionGuard inner(lock);  // the holder enters again without waiting on itself
        long long seen = counter;
        counter = seen + 1;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, static_cast<long long>(kThreads) * kRounds);
}
