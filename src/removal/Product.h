// What the product is on this machine, found once at the start of the removal
// and handed to every step, so that no step asks the system for its names
// again: a Program Files folder that changed during the run changes nothing.
#pragma once

#include <string>
#include <vector>

#include "UninstallerParts.h"

struct TProductFile {
  const wchar_t* Relative;  // as the log names it, below Program Files
  std::wstring Path;        // extended-length form
};

struct TProduct {
  // The product folder in the extended-length form, ending in "\", which
  // every step keeps; FolderShown is the ordinary form for messages. Both
  // lie in the Program Files folder as resolved at the start, where a
  // junction left at its name leads (Files' paths too).
  std::wstring Folder;
  std::wstring FolderShown;
  std::vector<TProductFile> Files;
  // The main service first, then its sentinel.
  std::vector<std::wstring> Services;
  // The running uninstaller's own parts, when it runs from the folder.
  TUninstallerParts Uninstaller;
};

// Raises before anything is touched when the system cannot name the Program
// Files folder. The folder is resolved once, here: links below it are not.
TProduct ProductOnThisMachine();

// The product folder under the Program Files folder, ending in "\".
std::wstring ProductFolder();
