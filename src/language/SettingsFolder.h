// The machine-wide settings folder ("HelmEquipment\" under the common
// application-data folder) and its file "Settings.ini", each checked and then
// used through one open handle. Every user may write the file, and
// administrators' runs write it too; so nothing is done by path after a
// check, where a user could have put a link in between.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Handles.h"
#include "IniFiles.h"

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
// (Usable false) when a link or anything but a plain folder stands at its
// path, or when its owner is not trusted; a refused folder is neither read
// nor written. A usable folder has its access list put right (a failure to
// do so, e.g. without administrator rights, is passed over).
class TSettingsFolder {
public:
  TSettingsFolder();
  bool Usable() const { return static_cast<bool>(FFolder); }
  HANDLE Handle() const { return FFolder.Get(); }

private:
  TOwnedKernelHandle FFolder;
};

// "Settings.ini" in a usable settings folder, opened through the folder's
// handle. A file that is a link, a folder, or one name of several of a file
// is refused: never read, never written. A missing file reads as empty and is
// created by the first write.
class TSettingsFile {
public:
  explicit TSettingsFile(const TSettingsFolder& aFolder);

  bool Refused() const { return FRefused; }
  // The file's content; empty when refused or missing.
  const TIniText& Content() const { return FContent; }
  // Writes the value into the file. Raises "Unable to write to %s" with the
  // file's path when the file cannot be created or written (one that another
  // program holds, for example); a refused file is not written.
  void WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue);

private:
  void Open();
  void Read();
  [[noreturn]] void RaiseUnableToWrite() const;

  HANDLE FFolder;
  TOwnedKernelHandle FFile;
  bool FRefused = false;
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
