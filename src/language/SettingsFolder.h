// The machine-wide settings folder ("HelmEquipment\" under the common
// application-data folder) and its file "Settings.ini", each checked and then
// used through one open handle. Every user may write the file, and
// administrators' runs write it too; so nothing is done by path after a
// check, where a user could have put a link in between. No open here waits
// inside the system for another program's opportunistic lock; whether the
// caller waits for its holder to let go, and how long, is TOplockWait's
// (OplockWait.h).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Handles.h"
#include "IniFiles.h"
#include "OpenInFolder.h"
#include "OplockWait.h"

// The folder's path, ending in "\".
std::wstring SettingsFolderPath();

// What Everyone may do with what the folder holds, and inherits to it: read,
// write, create and delete files and subfolders; not change permissions or
// owners.
inline constexpr DWORD kEveryoneSettingsAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
// What Everyone may do with the folder itself: list it and add to it, but
// not delete or rename it, so that nobody but an administrator can swap it.
inline constexpr DWORD kEveryoneSettingsFolderAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE;

// The access list the folder should have, made from its present list
// aCurrent: Everyone's own allow entries give way to one with
// kEveryoneSettingsFolderAccess on the folder and one with
// kEveryoneSettingsAccess inherited by what it holds; every other entry stays
// in its place. A folder without any list (open to all) gets full control for
// the system and the administrators beside them. Empty when aCurrent grants
// what is needed already and lets Everyone neither delete the folder nor
// change its permissions or owner.
std::vector<BYTE> SettingsFolderAccessList(const ACL* aCurrent);

// Whether a folder owned by aOwner may serve as the settings folder: the
// system, the administrators, the system's installer service, or the user
// who runs this program (who gains nothing by it). An ordinary user may
// create folders in the common application-data folder; a folder one of
// them made first stays theirs, with the right to change its permissions.
bool IsTrustedSettingsOwner(PSID aOwner);

// Gives Everyone its rights on the folder held by aFolder (opened with
// READ_CONTROL and WRITE_DAC), unless its list grants them already. Raises
// the OS error of a failed call.
void GrantEveryoneModifyAccess(HANDLE aFolder);

// The settings folder, created when missing, opened and held. It is refused
// (Refusal() says why) when a link or anything but a plain folder stands at
// its path, or when its owner is not trusted; a refused folder is neither
// read nor written. A usable folder has its access list put right (a failure
// to do so, e.g. without administrator rights, is passed over). With
// aMayCreate false (a run without administrator rights, which must leave
// nothing of its own on the machine) a missing folder stays missing and the
// folder's access list is not touched. aWait is how its opens, and those of
// the file in it, meet an opportunistic lock.
class TSettingsFolder {
public:
  explicit TSettingsFolder(bool aMayCreate = true, TOplockWait aWait = owBounded);
  bool Usable() const { return static_cast<bool>(FFolder); }
  HANDLE Handle() const { return FFolder.Get(); }
  // Why the folder is not used, in the log's words; empty when it is usable
  // or could not be had at all.
  const std::wstring& Refusal() const { return FRefusal; }
  // The system's error when the folder could not be created or opened.
  DWORD Error() const { return FError; }
  // How the file's opens meet an opportunistic lock: the folder's aWait, or
  // owNever once a wait of the folder's ran out.
  TOplockWait Wait() const { return FWait; }

private:
  TOwnedKernelHandle FFolder;
  std::wstring FRefusal;
  DWORD FError = ERROR_SUCCESS;
  TOplockWait FWait;
};

// "Settings.ini" in the settings folder, opened through the folder's handle.
// A file that is a link, a folder, one name of several of a file, or larger
// than 1 MB (nobody's settings file) is refused like a refused folder: never
// read, never written. A missing file reads as empty and is created by the
// first write. Its opens meet an opportunistic lock as the folder's Wait()
// says; one that another program keeps past the wait fails with
// kErrorOplockBreakInProgress like a file held.
class TSettingsFile {
public:
  explicit TSettingsFile(const TSettingsFolder& aFolder);

  // Refused for safety, with the reason in the log's words.
  bool Refused() const { return !FRefusal.empty(); }
  const std::wstring& Refusal() const { return FRefusal; }
  // The file's content; empty when refused, missing or unreadable.
  const TIniText& Content() const { return FContent; }
  // The system's error when a file that may hold a setting could not be read
  // (held by another program, its folder blocked); ERROR_SUCCESS when it was
  // read, refused, or is missing.
  DWORD ReadError() const { return FReadError; }
  // Writes the value into the file; a refused file is not written. Raises
  // EOSError "Unable to write to <file>", the system's reason on the next
  // line, when the folder or the file cannot be created, opened or written
  // (a file that another program holds, for example).
  void WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue);

private:
  void Open();
  void Read();
  void Refuse(const std::wstring& aReason);
  [[noreturn]] void RaiseUnableToWrite(DWORD aError) const;

  HANDLE FFolder;
  TOplockWait FWait;
  TOwnedKernelHandle FFile;
  std::wstring FRefusal;
  DWORD FError = ERROR_SUCCESS;  // why the file cannot be written, when it cannot
  DWORD FReadError = ERROR_SUCCESS;
  bool FWritable = false;
  TIniText FContent;
};

// Test double seams. Wine records no owner but the user who runs a program,
// so tests give another owner here (a SID's bytes; null puts the system's
// answer back). And a test may act on the folder's path once the folder has
// been checked, before it is used.
using TSettingsOwnerSource = std::vector<BYTE> (*)(HANDLE aFolder);
TSettingsOwnerSource SetSettingsOwnerSource(TSettingsOwnerSource aSource);
using TSettingsFolderChecked = void (*)(const std::wstring& aFolderPath);
TSettingsFolderChecked SetSettingsFolderChecked(TSettingsFolderChecked aHook);
