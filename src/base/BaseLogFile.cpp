#include "BaseLogFile.h"

#include <windows.h>

#include <utility>

#include "FileOwner.h"
#include "OpenInFolder.h"
#include "SysUtils.h"

TResourceString s_err_LogFileIsFolder{L"На его месте стоит папка."};
TResourceString s_err_LogFileIsLink{L"Это ссылка на другое место."};
TResourceString s_err_LogFolderIsLink{L"Папка на пути к нему — ссылка на другое место: %s"};
TResourceString s_err_LogFileHasOtherNames{L"У этого файла есть и другие имена (жёсткие ссылки)."};
TResourceString s_err_LogFileNotOnDisk{L"Это не обычный файл на диске."};
TResourceString s_err_LogFileIsStream{L"В имени указан поток (после «:»): журнал пишется только в обычный файл."};
TResourceString s_err_LogFileForeignOwner{
    L"Файл принадлежит %s, а журнал пишется только в файл системы, администраторов или пользователя, "
    L"запустившего программу."};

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

TLogOwnerSource GLogOwnerOf = OwnerOf;

std::wstring FullPath(const std::wstring& aFileName) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(aFileName.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0) RaiseLastOSError(GetLastError());
    const bool fits = length < path.size();
    path.resize(length);
    if (fits) return path;
  }
}

// The long form of each existing folder name in aPath (a short 8.3 name is
// another name of the same folder, which the walk below would not recognise).
std::wstring LongPath(const std::wstring& aPath) {
  std::wstring path(aPath.size() + MAX_PATH, L'\0');
  const DWORD length = GetLongPathNameW(aPath.c_str(), path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return aPath;
  path.resize(length);
  return path;
}

// The log's folder, walked down from its drive or share one name at a time
// without following a link: a folder that is one raises with its path. Each
// folder's handle goes to aCheck once it is known to be no link. The log's
// own name is left in aName.
TOwnedKernelHandle OpenLogFolder(const std::wstring& aFileName, std::wstring& aName, const TLogFolderCheck& aCheck) {
  std::wstring path = FullPath(aFileName);
  if (path.starts_with(L"\\\\?\\UNC\\")) path = L"\\\\" + path.substr(8);
  else if (path.starts_with(L"\\\\?\\") && path.size() > 6 && path[5] == L':') path = path.substr(4);
  size_t rootLength = 0;
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
    rootLength = 3;
  } else if (path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\") && !path.starts_with(L"\\\\.\\")) {
    const size_t share = path.find(L'\\', 2);  // "\\server\share\"
    const size_t end = share == std::wstring::npos ? share : path.find(L'\\', share + 1);
    if (end != std::wstring::npos) rootLength = end + 1;
  }
  // A device ("\\.\pipe\...", "NUL", "COM1") is no file on a disk.
  if (rootLength == 0) throw Exception(s_err_LogFileNotOnDisk.str());
  // A name with a stream ("log.txt:data", "Keepcase:log") makes the log a
  // stream of whatever file or folder stands at the name before it, which
  // keeps that one's access list, and a folder's stream is no folder on the
  // way: only a plain file's own data takes the log.
  if (path.find(L':', rootLength) != std::wstring::npos) throw Exception(s_err_LogFileIsStream.str());
  const size_t nameStart = path.rfind(L'\\') + 1;
  aName = path.substr(nameStart);
  const std::wstring root = path.substr(0, rootLength);
  const std::wstring folders = nameStart > rootLength ? LongPath(path.substr(0, nameStart)).substr(rootLength) : L"";

  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  TOwnedKernelHandle folder(
      CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) RaiseLastOSError(GetLastError());
  if (aCheck) aCheck(folder.Get());
  std::wstring walked = root;
  for (size_t start = 0; start < folders.size();) {
    size_t end = folders.find(L'\\', start);
    if (end == std::wstring::npos) end = folders.size();
    const std::wstring name = folders.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    DWORD error = ERROR_SUCCESS;
    TOwnedKernelHandle next =
        OpenInFolder(folder.Get(), name, FILE_READ_ATTRIBUTES | FILE_TRAVERSE, share, odOpen, true, error);
    if (!next) RaiseLastOSError(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
    walked += name;
    if (!IsPlainEntry(folder.Get(), next.Get(), name)) throw Exception(Format(s_err_LogFolderIsLink.c_str(), {walked}));
    if (aCheck) aCheck(next.Get());
    walked += L'\\';
    folder = std::move(next);
  }
  return folder;
}

// Raises the reason why the file held by aFile, aName in aFolder, may not
// take the log: no file on a disk, a link, a file with other names, or one
// that someone else owns and may rewrite or read.
void CheckLogFile(HANDLE aFolder, HANDLE aFile, const std::wstring& aName) {
  if (GetFileType(aFile) != FILE_TYPE_DISK) throw Exception(s_err_LogFileNotOnDisk.str());
  FILE_ATTRIBUTE_TAG_INFO tag{};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandleEx(aFile, FileAttributeTagInfo, &tag, sizeof(tag)) ||
      !GetFileInformationByHandle(aFile, &information))
    RaiseLastOSError(GetLastError());
  // The open asked for a file; whatever the system handed back, a folder
  // (or a stream of one) takes no log.
  if ((tag.FileAttributes | information.dwFileAttributes) & FILE_ATTRIBUTE_DIRECTORY)
    throw Exception(s_err_LogFileIsFolder.str());
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsNamedInFolder(aFolder, aFile, aName))
    throw Exception(s_err_LogFileIsLink.str());
  if (information.nNumberOfLinks != 1) throw Exception(s_err_LogFileHasOtherNames.str());
  std::vector<BYTE> owner = GLogOwnerOf(aFile);
  if (owner.empty() || !IsSystemAdministratorsOrUser(owner.data()))
    throw Exception(Format(s_err_LogFileForeignOwner.c_str(), {owner.empty() ? L"?" : AccountName(owner.data())}));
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

TBaseLogFileWriter::TBaseLogFileWriter(const std::wstring& AFileName, std::wstring AUnitName,
                                       const TLogFolderCheck& ACheckFolder)
    : FUnitName(std::move(AUnitName)),
      FFormatter(InterfaceCast<IBaseLogFormatter>(
          TRegisteredInterfaces::Default().GetInterfaceImplementer(IBaseLogFormatter::IID))) {
  if (AFileName.empty()) RaiseLastOSError(ERROR_PATH_NOT_FOUND);
  std::wstring name;
  const TOwnedKernelHandle folder = OpenLogFolder(AFileName, name, ACheckFolder);
  if (name.empty()) throw Exception(s_err_LogFileIsFolder.str());
  DWORD error = ERROR_SUCCESS;
  // A new log is made with its own access list in the one call that creates
  // it: the folder's inheritable entries may let another account in, and the
  // record must stay the run's. An existing log keeps its list; the checks
  // below decide whether it may take the log.
  const TOwnedLocalMemory security = SystemAdministratorsAndUserOnly();
  // Anyone who may read an existing log may hold an opportunistic lock on
  // it; the open fails rather than wait for them.
  FFile = OpenInFolderWithoutWaiting(folder.Get(), name, kLogFileAccess | READ_CONTROL,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, odOpenIf, false, error, security.Get());
  if (!FFile) {
    DWORD probeError = ERROR_SUCCESS;
    if (OpenInFolder(folder.Get(), name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     odOpen, true, probeError))
      throw Exception(s_err_LogFileIsFolder.str());
    RaiseLastOSError(error);
  }
  // Nothing is written to a file that fails a check, so it stays as it was.
  CheckLogFile(folder.Get(), FFile.Get(), name);
  // What was opened is judged too, not only the folders on the way to it.
  if (ACheckFolder) ACheckFolder(FFile.Get());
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

TLogOwnerSource SetLogOwnerSource(TLogOwnerSource aSource) {
  return std::exchange(GLogOwnerOf, aSource ? aSource : OwnerOf);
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
