// The log as a file: a writer that appends every message it accepts as one
// UTF-8 line laid out by the registered line formatter, and the call that the
// steps of a program log through, which can never make a step fail.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BaseInterfaces.h"
#include "BaseLoggerIntf.h"
#include "Handles.h"
#include "ResourceStrings.h"

// Why a file may not take the log (registered with the logger's unit).
extern TResourceString s_err_LogFileIsFolder;       // a folder stands in its place
extern TResourceString s_err_LogFileIsLink;         // a link stands in its place
extern TResourceString s_err_LogFolderIsLink;       // "%s": a folder on its path that is a link
extern TResourceString s_err_LogFileHasOtherNames;  // hard links
extern TResourceString s_err_LogFileNotOnDisk;      // a device, a pipe
extern TResourceString s_err_LogFileIsStream;       // a name with ":" past the drive
extern TResourceString s_err_LogFileForeignOwner;   // "%s": the owner

// A message may start with the name of the step it tells about, ended by this
// character (the ASCII unit separator, which no text of ours holds); the file
// writer puts that name in the formatter's method column. LogStep builds such
// messages.
inline constexpr wchar_t kLogStepSeparator = L'\x1F';

// The level's name as the log shows it: "Trace" ... "Error".
std::wstring LoggerLevelName(TLoggerLevel ALevel);

// Asked about each folder on the log's path, from its drive or share down to
// the log's own folder, with the handle the walk below opened it by, and
// last about the log file as opened, before a byte is written to it; it
// raises to refuse the log there.
using TLogFolderCheck = std::function<void(HANDLE aFolder)>;

class TBaseLogFileWriter : public TInterfacedObject, public ILogWriter {
public:
  // Opens AFileName for appending, creating it with a UTF-8 byte-order mark
  // when it is missing or empty. Others may read it and append to it while it
  // is open, so two runs can share one log; every line goes out in one write
  // of its own, so their lines interleave whole. The file's folder is not
  // created. A program with administrator rights logs where ordinary users
  // may have placed things first, so the path is walked one name at a time
  // without following a link, and only a plain file on a disk with one name,
  // owned by the system, the administrators or the running user, is taken;
  // anything else raises its reason (the messages above) before a byte is
  // written. Raises the OS error when the file cannot be opened (a missing
  // folder, a file nobody may write), and whatever ACheckFolder raises.
  TBaseLogFileWriter(const std::wstring& AFileName, std::wstring AUnitName, const TLogFolderCheck& ACheckFolder = {});

  static const TClass& ClassInfo();
  const TClass& ClassType() const override;

  // Messages below the writer's level are left out; it takes every level at first.
  TLoggerLevel GetLevel() override { return FLevel.load(std::memory_order_relaxed); }
  void SetLevel(TLoggerLevel ALevel) override { FLevel.store(ALevel, std::memory_order_relaxed); }
  // Has the system put what was written on the disk.
  void Flush() override;
  // One line: the formatter's columns with the writer's unit name, the level
  // and the message's step, then the message. Line breaks inside the message
  // become spaces, so that one message stays one line. A line that cannot be
  // written is dropped: a log must not stop the work it records.
  void WriteMessage(const std::wstring& AMsg, TLoggerLevel ALevel) override;

private:
  TOwnedKernelHandle FFile;
  std::wstring FUnitName;
  std::atomic<TLoggerLevel> FLevel{llTrace};
  TInterfaceRef<IBaseLogFormatter> FFormatter;
};

// Test double seam: where the log file's owner comes from (OwnerOf by
// default; null puts it back). Wine records no owner but the user who runs a
// program. Returns the source it replaces.
using TLogOwnerSource = std::vector<BYTE> (*)(HANDLE aFile);
TLogOwnerSource SetLogOwnerSource(TLogOwnerSource aSource);

// Hands "AStep<separator>AText" to the process's logger at ALevel. Without a
// logger (before its unit's start-up, after its shutdown) or a writer nothing
// happens, and nothing it meets is raised.
void LogStep(TLoggerLevel ALevel, std::wstring_view AStep, const std::wstring& AText) noexcept;
