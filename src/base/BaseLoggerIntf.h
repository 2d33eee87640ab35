// The logger's interfaces: levels, the logger, its writer list, a writer and
// the line formatter. Each is reached through the interface registry, so a
// program can replace any piece by registering another class.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Objects.h"
#include "SysUtils.h"

// In ascending order of severity.
enum TLoggerLevel : uint8_t { llTrace, llDebug, llVerbose, llInfo, llWarning, llError };

// One destination of log messages. It applies its own level to what it is given.
struct ILogWriter : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{8A684570-595E-4F5D-B4CE-A9578C881505}");
  virtual TLoggerLevel GetLevel() = 0;
  virtual void SetLevel(TLoggerLevel ALevel) = 0;
  // Hands on whatever the writer holds back; the library itself never calls it.
  virtual void Flush() = 0;
  virtual void WriteMessage(const std::wstring& AMsg, TLoggerLevel ALevel) = 0;
};

struct ILogger : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{0118B5A2-2E13-4526-ABC7-6398BC7801B2}");
  // Hands AMsg to every writer when ALevel is at or above the logger's level.
  virtual void Log(const std::wstring& AMsg, TLoggerLevel ALevel) = 0;
  // Formats first, whatever the level, so a bad template shows at once.
  virtual void LogFmt(std::wstring_view AFmt, std::initializer_list<TFormatArg> AParams, TLoggerLevel ALevel) = 0;
  virtual TLoggerLevel GetLevel() = 0;
  // The logger's own level; the writers keep theirs.
  virtual void SetLevel(TLoggerLevel Value) = 0;
  virtual void AddWriter(const TInterfaceRef<ILogWriter>& ALogWriter) = 0;
};

struct IBaseLogger : ILogger {
  static constexpr GUID IID = GUIDFromText("{A7E34EDA-9A9B-436D-849A-7B41CA112031}");
  // The logger's level and every writer's.
  virtual void SetLevelForAllWriters(TLoggerLevel ALevel) = 0;
};

// The logger's writers, in the order they were added.
struct ILogWriters : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{6EB08310-F1B9-4084-8CA1-6D9DB38EF9EB}");
  virtual void Add(const TInterfaceRef<ILogWriter>& AWriter) = 0;
  // To every writer in turn, unfiltered.
  virtual void WriteMessage(const std::wstring& AMsg, TLoggerLevel ALevel) = 0;
  virtual void SetLevel(TLoggerLevel ALevel) = 0;
};

struct IBaseLogFormatter : virtual IInterface {
  static constexpr GUID IID = GUIDFromText("{E99E5F24-1CC8-42B0-A022-B8C4BE710C7F}");
  // One log line: the local time, the module and thread, AUnitName and
  // AObjectName in 20 characters each, AIndent spaces, AMethodName in the
  // rest of 50 characters, then AMsg. ALineNumber is accepted for callers
  // that have it and not shown.
  virtual std::wstring FormatLine(const std::wstring& AObjectName, const std::wstring& AUnitName, int32_t ALineNumber,
                                  uint8_t AIndent, const std::wstring& AMethodName, const std::wstring& AMsg) = 0;
};
