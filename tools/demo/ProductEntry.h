// The product's entry among the installed programs as the product's
// installer writes it (the removal only deletes it): its name, icon and the
// two uninstall commands, and the values that the list and inventory tools
// read to show the version, the maker, the size, the place and the date of
// the installation.
#pragma once

#include <windows.h>

#include <string>

class TRegistry;

// Writes the product's entry under the Uninstall key: the name, the icon, the
// two uninstall commands and the details below. Raises, with the system's
// reason, when the key cannot be created or a value cannot be written
// (naming the value).
void RegisterProductEntry();

// Writes the entry's descriptive values into aEntry's open key, in the order
// "DisplayVersion", "Publisher", "InstallLocation", "EstimatedSize",
// "InstallDate", "NoModify", "NoRepair", all taken from aProductFolder (ending
// in "\") as it is now. "DisplayVersion" is left out, and one an earlier
// registration wrote is deleted, when the folder's main executable has no
// version. Raises ERegistryException with the value's name and the system's
// reason when a value cannot be written, or the stale version deleted; the
// values before it stay written.
void WriteEntryDetails(TRegistry& aEntry, const std::wstring& aProductFolder);

// The fixed version record's file version of aFile as "a.b.c.d"; empty for a
// missing file and for one without a version resource.
std::wstring FileVersionText(const std::wstring& aFile);
// The size of every file below aFolder in KB, rounded up, as a DWORD holds it
// (at most 4 TB). Links to folders are not entered: what they lead to is not
// the product's. 0 for a missing folder.
DWORD FolderSizeKB(const std::wstring& aFolder);
