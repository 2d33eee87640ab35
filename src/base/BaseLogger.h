// The leveled logger: one process-wide logger, created on first use under the
// unit lock, handing accepted messages to its writer list.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "BaseInterfaces.h"
#include "BaseLoggerIntf.h"
#include "BaseSyncObjects.h"

// A list of writers that locks itself for each add, count and get, so any
// thread may add while others log. It only grows, so an index stays valid.
class TLogWriterList {
public:
  void Add(const TInterfaceRef<ILogWriter>& AWriter);
  int Count();
  TInterfaceRef<ILogWriter> Get(int aIndex);

private:
  TCriticalSection FLock;
  std::vector<TInterfaceRef<ILogWriter>> FItems;
};

class TBaseLogWriters : public TInterfacedObject2, public ILogWriters {
public:
  TBaseLogWriters();
  ~TBaseLogWriters() override;

  static const TInterfacedObject2Class& ClassInfo();
  const TClass& ClassType() const override;

  void Add(const TInterfaceRef<ILogWriter>& AWriter) override;
  void WriteMessage(const std::wstring& AMsg, TLoggerLevel ALevel) override;
  void SetLevel(TLoggerLevel ALevel) override;

private:
  std::unique_ptr<TLogWriterList> FWritersList;
};

// Logging takes no lock of its own: the level is one atomic byte and the
// writer list locks itself. Only creating and dropping the one logger are
// serialized, by the unit lock.
class TBaseLogger : public TSingletonInterfaced, public IBaseLogger {
public:
  // Level llInfo, and the writer list the registry gives for ILogWriters.
  TBaseLogger();
  ~TBaseLogger() override;

  static const TSingletonInterfacedClass& ClassInfo();
  const TClass& ClassType() const override;

  // The one logger, created on the first call. Raises EBaseException after Deinit.
  static TInterfaceRef<IInterface> Singleton();
  // Drops the unit's reference (the logger goes when no other remains); does
  // nothing once the lock is gone.
  static void FreeSingleton();
  // The unit's start-up step: no logger yet, and a fresh lock.
  static void Init();
  // FreeSingleton, then the lock goes.
  static void Deinit();

  void Log(const std::wstring& AMsg, TLoggerLevel ALevel) override;
  void LogFmt(std::wstring_view AFmt, std::initializer_list<TFormatArg> AParams, TLoggerLevel ALevel) override;
  TLoggerLevel GetLevel() override;
  void SetLevel(TLoggerLevel Value) override;
  void AddWriter(const TInterfaceRef<ILogWriter>& ALogWriter) override;
  void SetLevelForAllWriters(TLoggerLevel ALevel) override;

private:
  TInterfaceRef<ILogWriters> FWriters;
  std::atomic<TLoggerLevel> FLevel{llInfo};
};

extern TResourceString s_err_LoggerShutDown;

void BaseLogger_Initialization();
void BaseLogger_Finalization();
