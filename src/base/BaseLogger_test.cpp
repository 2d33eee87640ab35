/*
 * Drives the shared logger through the interface registry, with writers that record what reaches
 * them and life counters that show when writer lists and writers are created and destroyed. The
 * fixture swaps in a counted writer list class before a test's first request builds a logger, and
 * puts the program's class back afterwards. Tests look at a writer through a bare pointer while
 * the logger's list keeps it alive. Since the logger is global, a test has to leave the unit
 * started for the next one.
 */
#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "BaseLogger.h"
#include "LifeCount_test.h"

namespace {

// The defaulted comparison lets a test check text, level and order of a whole log in one
// EXPECT_EQ.
struct TLogged {
  std::wstring Msg;
  TLoggerLevel Level;
  bool operator==(const TLogged&) const = default;
};

// Keeps every message it is given, from any thread.
class TTestWriter : public TInterfacedObject2, public ILogWriter, public TCounted<TTestWriter> {
public:
  static const TInterfacedObject2Class& ClassInfo() {
    static const TClassOf<TTestWriter> info(L"TTestWriter", &TInterfacedObject2::ClassInfo(),
                                            {InterfaceEntry<TTestWriter, ILogWriter>()});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }

  TLoggerLevel GetLevel() override { return FLevel; }
  void SetLevel(TLoggerLevel ALevel) override { FLevel = ALevel; }
  void Flush() override {}
  // Records without looking at FLevel, so a test sees exactly what the logger let through: an
  // llInfo message is kept although the writer's level starts at llWarning.
  void WriteMessage(const std::wstring& AMsg, TLoggerLevel ALevel) override {
    std::lock_guard<std::mutex> guard(FMutex);
    FLogged.push_back({AMsg, ALevel});
  }
  std::vector<TLogged> Logged() {
    std::lock_guard<std::mutex> guard(FMutex);
    return FLogged;
  }

private:
  // Differs from the logger's initial llInfo, so a test can tell the two levels apart.
  std::atomic<TLoggerLevel> FLevel{llWarning};
  std::mutex FMutex;
  std::vector<TLogged> FLogged;
};

// The program's writer list, counted: one per logger, gone with its logger.
class TCountedLogWriters : public TBaseLogWriters, public TCounted<TCountedLogWriters> {
public:
  static const TInterfacedObject2Class& ClassInfo() {
    // Adds no interface entry of its own; ILogWriters comes from the entry of TBaseLogWriters.
    static const TClassOf<TCountedLogWriters> info(L"TCountedLogWriters", &TBaseLogWriters::ClassInfo(), {});
    return info;
  }
  const TClass& ClassType() const override { return ClassInfo(); }
};

// aWriter owns nothing: it is valid while a reference holds the writer, which after AddWriter is
// the one in the logger's list.
TInterfaceRef<ILogWriter> NewWriter(TTestWriter*& aWriter) {
  aWriter = new TTestWriter;
  return TInterfaceRef<ILogWriter>(aWriter);
}

TInterfaceRef<IBaseLogger> TheLogger() {
  return InterfaceCast<IBaseLogger>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogger::IID));
}

// Each test starts without a logger and with counted writer lists, and leaves
// no logger and the program's own writer list class behind.
class Logger : public testing::Test {
protected:
  void SetUp() override {
    // Goes first: a logger left from earlier would keep the list class it was built with, and its
    // end must not fall into the counts reset below.
    TBaseLogger::FreeSingleton();
    TRegisteredInterfaces::Default().Register(ILogWriters::IID, TCountedLogWriters::ClassInfo());
    TCountedLogWriters::Life.Reset();
    TTestWriter::Life.Reset();
  }
  void TearDown() override {
    // Drops the unit's reference before the counts are read; anything still alive then is held by
    // a leaked reference.
    TBaseLogger::FreeSingleton();
    TRegisteredInterfaces::Default().Register(ILogWriters::IID, TBaseLogWriters::ClassInfo());
    EXPECT_EQ(TCountedLogWriters::Life.Alive(), 0);
    EXPECT_EQ(TTestWriter::Life.Alive(), 0);
  }
};

TEST_F(Logger, PassesOnlyMessagesAtOrAboveItsLevel) {
  TInterfaceRef<IBaseLogger> logger = TheLogger();
  TTestWriter *first, *second;
  logger->AddWriter(NewWriter(first));
  logger->AddWriter(NewWriter(second));
  EXPECT_EQ(logger->GetLevel(), llInfo);

  // The levels are out of order on purpose: llDebug comes last, after messages that passed, and
  // must still be dropped.
  const TLogged cases[] = {{L"trace", llTrace},     {L"verbose", llVerbose}, {L"info", llInfo},
                           {L"warning", llWarning}, {L"error", llError},     {L"debug", llDebug}};
  for (const TLogged& c : cases) logger->Log(c.Msg, c.Level);
  logger->LogFmt(L"%s %d%%", {L"formatted", 42}, llError);

  const std::vector<TLogged> expected = {
      {L"info", llInfo}, {L"warning", llWarning}, {L"error", llError}, {L"formatted 42%", llError}};
  EXPECT_EQ(first->Logged(), expected);
  EXPECT_EQ(second->Logged(), expected);
}

TEST_F(Logger, SetsItsOwnLevelOrEveryWritersToo) {
  TInterfaceRef<IBaseLogger> logger = TheLogger();
  TTestWriter* writer;
  logger->AddWriter(NewWriter(writer));

  logger->SetLevel(llError);
  // llWarning (4) is below llError (5). The writer does not filter, so its empty log shows that
  // the logger stopped the message.
  logger->Log(L"warning", llWarning);
  EXPECT_TRUE(writer->Logged().empty());
  EXPECT_EQ(writer->GetLevel(), llWarning);  // the writer keeps its own

  logger->SetLevelForAllWriters(llTrace);
  EXPECT_EQ(logger->GetLevel(), llTrace);
  EXPECT_EQ(writer->GetLevel(), llTrace);
  logger->Log(L"trace", llTrace);
  EXPECT_EQ(writer->Logged(), (std::vector<TLogged>{{L"trace", llTrace}}));
}

TEST_F(Logger, FormatsWhateverTheLevelAndWithoutWriters) {
  TInterfaceRef<IBaseLogger> logger = TheLogger();
  // With an empty writer list the loop over the writers runs zero times, and the call simply
  // returns.
  logger->Log(L"nobody listens", llError);
  logger->LogFmt(L"%d", {1}, llError);
  try {
    // Two placeholders and one argument: Format raises before Log gets to compare llTrace with the
    // level.
    logger->LogFmt(L"%s %s", {L"one"}, llTrace);  // filtered out, still formatted
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), L"Format '%s %s' invalid or incompatible with argument");
  }
}

TEST_F(Logger, IsOneSharedObjectUntilItIsFreed) {
  TTestWriter* writer;
  {
    TInterfaceRef<IBaseLogger> logger = TheLogger();
    EXPECT_TRUE(logger == TheLogger());
    EXPECT_TRUE(TBaseLogger::Singleton() == TBaseLogger::Singleton());
    logger->SetLevel(llError);
    logger->AddWriter(NewWriter(writer));

    // A caller's reference keeps the logger past FreeSingleton.
    TBaseLogger::FreeSingleton();
    // FreeSingleton gave up the unit's reference only; the local one still holds the logger and,
    // through it, the list.
    EXPECT_EQ(TCountedLogWriters::Life.Alive(), 1);
    logger->Log(L"still here", llError);
    EXPECT_EQ(writer->Logged().size(), 1u);
  }
  // The last reference took the logger, its writer list and its writer.
  EXPECT_EQ(TCountedLogWriters::Life.Alive(), 0);
  EXPECT_EQ(TTestWriter::Life.Alive(), 0);

  TInterfaceRef<IBaseLogger> fresh = TheLogger();
  EXPECT_EQ(fresh->GetLevel(), llInfo);
  // One list for the freed logger and one for the fresh one, counted since SetUp.
  EXPECT_EQ(TCountedLogWriters::Life.Created, 2);
  TTestWriter* freshWriter;
  fresh->AddWriter(NewWriter(freshWriter));
  fresh->Log(L"new", llInfo);
  EXPECT_EQ(freshWriter->Logged(), (std::vector<TLogged>{{L"new", llInfo}}));  // the list started empty
}

TEST_F(Logger, ThreadsStartingAtOnceShareOneLogger) {
  constexpr int kThreads = 8;
  // Holds the threads until the last has arrived, so that their first calls compete to create the
  // logger.
  std::latch start(kThreads);
  std::vector<IInterface*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Each thread writes its own element, so the vector needs no lock. The reference ends with
      // the statement, but the unit's own keeps the logger alive, so its address cannot be reused
      // by a second one.
      seen[t] = TBaseLogger::Singleton().Get();
    });
  for (std::thread& thread : threads) thread.join();
  for (IInterface* each : seen) EXPECT_EQ(each, seen[0]);
  EXPECT_EQ(TCountedLogWriters::Life.Created, 1);
}

TEST_F(Logger, ThreadsLoggingAtOnceLoseNoMessage) {
  constexpr int kThreads = 8;
  constexpr int kMessages = 2000;
  constexpr int kLateWriters = 20;
  TInterfaceRef<IBaseLogger> logger = TheLogger();
  TTestWriter* writer;
  logger->AddWriter(NewWriter(writer));

  // One more than kThreads, for the thread that adds writers.
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      TInterfaceRef<IBaseLogger> own = TheLogger();
      // The text carries thread and sequence number: "3:17" is the 18th message of thread 3.
      // Levels alternate between llError for even i and llInfo for odd, and both pass the logger's
      // llInfo.
      for (int i = 0; i < kMessages; ++i) own->LogFmt(L"%d:%d", {t, i}, i % 2 ? llInfo : llError);
    });
  // Writers join while the others log: the list takes them without losing its place.
  threads.emplace_back([&] {
    start.arrive_and_wait();
    TTestWriter* late;
    for (int i = 0; i < kLateWriters; ++i) logger->AddWriter(NewWriter(late));
  });
  for (std::thread& thread : threads) thread.join();

  std::vector<TLogged> logged = writer->Logged();
  // 8 * 2000 = 16000 messages. Only the first writer can be held to this number, as it joined
  // before the start; a late one misses what was sent before it.
  ASSERT_EQ(logged.size(), static_cast<size_t>(kThreads) * kMessages);
  // Each thread's messages arrive whole and in the order it sent them.
  std::vector<int> next(kThreads, 0);
  for (const TLogged& entry : logged) {
    int t = std::stoi(entry.Msg.substr(0, entry.Msg.find(L':')));
    int i = std::stoi(entry.Msg.substr(entry.Msg.find(L':') + 1));
    // Messages of different threads may interleave, so each thread has its own counter: "3:17" is
    // accepted only while next[3] is 17, which then becomes 18.
    ASSERT_EQ(i, next[t]++);
  }
  EXPECT_EQ(TTestWriter::Life.Created, 1 + kLateWriters);
}

TEST_F(Logger, AfterDeinitFreeingDoesNothingAndCreatingRaises) {
  // The returned reference ends with this statement, so Deinit drops the last one and the list
  // goes with the logger.
  TBaseLogger::Singleton();
  TBaseLogger::Deinit();
  EXPECT_EQ(TCountedLogWriters::Life.Alive(), 0);
  TBaseLogger::FreeSingleton();
  try {
    TBaseLogger::Singleton();
    ADD_FAILURE() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), L"Журнал недоступен: работа с ним уже завершена.");
  }
  // Brings the lock back, without which later tests could not create a logger. The registrations
  // outlived Deinit, so nothing needs registering again.
  TBaseLogger::Init();
  EXPECT_EQ(TheLogger()->GetLevel(), llInfo);
}

}  // namespace
