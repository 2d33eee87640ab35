#include "BaseLogFile.h"

#include <windows.h>

#include "SysUtils.h"

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Appending only: every write lands at the end of the file, wherever another
// writer has moved it meanwhile. Reading the attributes tells whether the
// file is new.
constexpr DWORD kLogFileAccess = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

bool WriteAll(HANDLE aFile, std::string_view aBytes) {
  DWORD written = 0;
  return WriteFile(aFile, aBytes.data(), static_cast<DWORD>(aBytes.size()), &written, nullptr) &&
         written == aBytes.size();
}

// Each line break, of any kind, becomes one space.
std::wstring OneLine(std::wstring_view aText) {
  std::wstring line;
  line.reserve(aText.size());
  for (size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] == L'\r' && i + 1 < aText.size() && aText[i + 1] == L'\n') continue;
    line += (aText[i] == L'\r' || aText[i] == L'\n') ? L' ' : aText[i];
  }
  return line;
}

}  // namespace

std::wstring LoggerLevelName(TLoggerLevel ALevel) {
  switch (ALevel) {
    case llTrace: return L"Trace";
    case llDebug: return L"Debug";
    case llVerbose: return L"Verbose";
    case llInfo: return L"Info";
    case llWarning: return L"Warning";
    case llError: return L"Error";
  }
  return L"Level " + std::to_wstring(static_cast<int>(ALevel));
}

TBaseLogFileWriter::TBaseLogFileWriter(const std::wstring& AFileName, std::wstring AUnitName)
    : FUnitName(std::move(AUnitName)),
      FFormatter(InterfaceCast<IBaseLogFormatter>(
          TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogFormatter::IID))) {
  FFile.Reset(CreateFileW(AFileName.c_str(), kLogFileAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!FFile) RaiseLastOSError(GetLastError());
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(FFile.Get(), &size)) RaiseLastOSError(GetLastError());
  // Without the mark, editors of older systems read the file in the 8-bit
  // code page and garble Cyrillic text.
  if (size.QuadPart == 0 && !WriteAll(FFile.Get(), kUtf8ByteOrderMark)) RaiseLastOSError(GetLastError());
}

const TClass& TBaseLogFileWriter::ClassInfo() {
  static const TClassOf<TBaseLogFileWriter, TClass> info(L"TBaseLogFileWriter", &TInterfacedObject::ClassInfo(),
                                                         {InterfaceEntry<TBaseLogFileWriter, ILogWriter>()});
  return info;
}

const TClass& TBaseLogFileWriter::ClassType() const { return ClassInfo(); }

void TBaseLogFileWriter::Flush() { FlushFileBuffers(FFile.Get()); }

void TBaseLogFileWriter::WriteMessage(const std::wstring& AMsg, TLoggerLevel ALevel) {
  if (ALevel < GetLevel()) return;
  std::wstring_view step, text = AMsg;
  if (size_t separator = AMsg.find(kLogStepSeparator); separator != std::wstring::npos) {
    step = text.substr(0, separator);
    text.remove_prefix(separator + 1);
  }
  const std::wstring line = FFormatter->FormatLine(LoggerLevelName(ALevel), FUnitName, 0, 0, std::wstring(step),
                                                   OneLine(text));
  WriteAll(FFile.Get(), ToNarrow(line + L"\r\n"));
}

void LogStep(TLoggerLevel ALevel, std::wstring_view AStep, const std::wstring& AText) noexcept {
  try {
    TInterfaceRef<ILogger> logger =
        InterfaceCast<ILogger>(TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogger::IID));
    std::wstring message(AStep);
    message += kLogStepSeparator;
    message += AText;
    logger->Log(message, ALevel);
  } catch (...) {
    // No logger to be had: the step goes on unrecorded.
  }
}
