/*
 * Filters messages by the logger's level and hands those that pass to the writers, one after
 * another on the caller's thread. The logger gets its writer list from the interface registry when
 * it is built and keeps it for life. Creating and dropping the shared logger go through one lock,
 * which also marks whether the unit is running: without it Singleton raises and FreeSingleton does
 * nothing. BaseLogger_Initialization must therefore run before the first use, and
 * BaseLogger_Finalization after the last.
 */
#include "BaseLogger.h"

#include "BaseLogFile.h"

TResourceString s_err_LoggerShutDown{L"Журнал недоступен: работа с ним уже завершена."};

namespace {
// The one logger and the lock that guards its creation and release.
TInterfaceRef<IBaseLogger> GLogger;
// Null before Init and after Deinit; Singleton and FreeSingleton test it before they lock.
std::unique_ptr<TCriticalSection> GLoggerLock;
}  // namespace

void TLogWriterList::Add(const TInterfaceRef<ILogWriter>& AWriter) {
  TCriticalSectionGuard guard(FLock);
  // Duplicates are not looked for: a writer added twice gets each message twice.
  FItems.push_back(AWriter);
}

int TLogWriterList::Count() {
  TCriticalSectionGuard guard(FLock);
  return static_cast<int>(FItems.size());
}

TInterfaceRef<ILogWriter> TLogWriterList::Get(int aIndex) {
  TCriticalSectionGuard guard(FLock);
  // The reference is copied before the guard unlocks. A negative index becomes a huge size_t, so
  // at() throws std::out_of_range for it as for one past the end.
  return FItems.at(static_cast<size_t>(aIndex));
}

TBaseLogWriters::TBaseLogWriters() : FWritersList(std::make_unique<TLogWriterList>()) {}

TBaseLogWriters::~TBaseLogWriters() = default;

const TInterfacedObject2Class& TBaseLogWriters::ClassInfo() {
  static const TClassOf<TBaseLogWriters> info(L"TBaseLogWriters", &TInterfacedObject2::ClassInfo(),
                                              {InterfaceEntry<TBaseLogWriters, ILogWriters>()});
  return info;
}

const TClass& TBaseLogWriters::ClassType() const { return ClassInfo(); }

void TBaseLogWriters::Add(const TInterfaceRef<ILogWriter>& AWriter) { FWritersList->Add(AWriter); }

// Each writer is taken under the list's lock and called outside it, so a slow
// writer holds up only its own thread.
void TBaseLogWriters::WriteMessage(const std::wstring& AMsg, TLoggerLevel ALevel) {
  // Count is asked again on each pass, so a writer added during the loop gets this message too.
  for (int i = 0; i < FWritersList->Count(); ++i) FWritersList->Get(i)->WriteMessage(AMsg, ALevel);
}

void TBaseLogWriters::SetLevel(TLoggerLevel ALevel) {
  for (int i = 0; i < FWritersList->Count(); ++i) FWritersList->Get(i)->SetLevel(ALevel);
}

// A class registered for ILogWriters later affects the next logger, not this one.
TBaseLogger::TBaseLogger()
    : FWriters(InterfaceCast<ILogWriters>(TRegisteredInterfaces::Default().GetInterfaceImplementer(ILogWriters::IID))) {}

TBaseLogger::~TBaseLogger() { FWriters.Reset(); }

const TSingletonInterfacedClass& TBaseLogger::ClassInfo() {
  static const TClassOf<TBaseLogger> info(
      L"TBaseLogger", &TSingletonInterfaced::ClassInfo(),
      {InterfaceEntry<TBaseLogger, IBaseLogger>(), InterfaceEntry<TBaseLogger, ILogger>()});
  return info;
}

const TClass& TBaseLogger::ClassType() const { return ClassInfo(); }

TInterfaceRef<IInterface> TBaseLogger::Singleton() {
  if (!GLoggerLock) throw EBaseException(s_err_LoggerShutDown.str());
  TCriticalSectionGuard guard(*GLoggerLock);
  // A thread that waited for the lock finds GLogger set and skips the creation.
  if (!GLogger) GLogger = InterfaceCast<IBaseLogger>(TInterfaceRef<IInterface>(ClassInfo().Create()));
  TObject* logger = InterfaceCast<IInterfaceObjected>(GLogger)->GetImplementingObject();
  // Counted before the lock is released, so a FreeSingleton on another
  // thread cannot end the logger between here and the caller.
  return TInterfaceRef<IInterface>(static_cast<IInterface*>(logger->GetInterface(IInterface::IID)));
}

void TBaseLogger::FreeSingleton() {
  if (!GLoggerLock) return;
  TCriticalSectionGuard guard(*GLoggerLock);
  GLogger.Reset();
}

void TBaseLogger::Init() {
  // Dropped without the lock, which is replaced next, so no other thread may be using the unit
  // here.
  GLogger.Reset();
  GLoggerLock = std::make_unique<TCriticalSection>();
}

void TBaseLogger::Deinit() {
  // Must come before the lock goes: without a lock FreeSingleton returns early and the logger
  // would stay.
  FreeSingleton();
  std::unique_ptr<TCriticalSection> lock = std::move(GLoggerLock);
  lock.reset();
}

void TBaseLogger::Log(const std::wstring& AMsg, TLoggerLevel ALevel) {
  // With the level at llInfo (3), llWarning (4) passes and llVerbose (2) is dropped. Relaxed order
  // is enough because the level guards no other data.
  if (ALevel >= FLevel.load(std::memory_order_relaxed)) FWriters->WriteMessage(AMsg, ALevel);
}

void TBaseLogger::LogFmt(std::wstring_view AFmt, std::initializer_list<TFormatArg> AParams, TLoggerLevel ALevel) {
  Log(Format(AFmt, AParams), ALevel);
}

TLoggerLevel TBaseLogger::GetLevel() { return FLevel.load(std::memory_order_relaxed); }

void TBaseLogger::SetLevel(TLoggerLevel Value) { FLevel.store(Value, std::memory_order_relaxed); }

void TBaseLogger::AddWriter(const TInterfaceRef<ILogWriter>& ALogWriter) { FWriters->Add(ALogWriter); }

void TBaseLogger::SetLevelForAllWriters(TLoggerLevel ALevel) {
  // The two steps are not one atomic change: a message logged meanwhile may meet the new logger
  // level and a writer's old one.
  SetLevel(ALevel);
  FWriters->SetLevel(ALevel);
}

void BaseLogger_Initialization() {
  RegisterResourceString(&s_err_LoggerShutDown, L"s_err_LoggerShutDown");
  REGISTER_RESOURCE_STRINGS(s_err_LogFileIsFolder, s_err_LogFileIsLink, s_err_LogFolderIsLink,
                            s_err_LogFileHasOtherNames, s_err_LogFileNotOnDisk, s_err_LogFileIsStream,
                            s_err_LogFileForeignOwner);
  // The lock has to exist before the registry can be asked for a logger.
  TBaseLogger::Init();
  TRegisteredInterfaces::Default().Register(ILogWriters::IID, TBaseLogWriters::ClassInfo());
  TRegisteredInterfaces::Default().Register(IBaseLogger::IID, TBaseLogger::ClassInfo());
}

void BaseLogger_Finalization() {
  TBaseLogger::Deinit();
  GLogger.Reset();
}
