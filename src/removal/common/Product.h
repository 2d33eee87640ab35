// What the product is on this machine, found once at the start of the removal
// and handed to every step, so that no step asks the system for its names
// again: a Program Files folder that changed during the run changes nothing.
#pragma once

#include <string>
#include <vector>


// The running uninstaller's own parts when it runs from inside the product
// folder, as the list of installed programs runs it: its program file and its
// language folder (the folder beside it named like it, where the language
// manager looks). They stay in place until the removal is known to have
// succeeded, so that after a failure the removal can be run again; then the
// program file moves into the run's private folder and the language folder
// goes, with the emptied product folder (kUninstallerStep).
struct TUninstallerParts {
  // Both in the extended-length form, spelt below the product folder as the
  // folder walk spells them; empty when the program runs from elsewhere.
  std::wstring Program;
  std::wstring LanguageFolder;

  bool Empty() const { return Program.empty(); }
  std::vector<std::wstring> Paths() const;
};

// The parts when the program's file lies inside aProductFolder (extended-
// length form), at any depth: the folder is recognised by its file identity,
// so another spelling of the program's path (letter case, short names) does
// not hide it. Empty parts otherwise, or when the product folder does not exist.
TUninstallerParts UninstallerPartsIn(const std::wstring& aProductFolder);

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
