// The running uninstaller's own parts when it runs from inside the product
// folder, as the list of installed programs runs it: its program file and its
// language folder (the folder beside it named like it, where the language
// manager looks). They stay in place until the removal is known to have
// succeeded, so that after a failure the removal can be run again; then the
// program file moves into the run's private folder and the language folder
// goes (UninstallerRemoval.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Handles.h"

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

// Keeps the files of the language folder from being deleted for the life of
// the object, by holding them open without delete sharing: the folder-tree
// deletion passes over a file it cannot delete, as it passes over the running
// program's own file.
class TKeepUninstaller {
public:
  explicit TKeepUninstaller(const TUninstallerParts& aParts);

private:
  std::vector<TOwnedKernelHandle> FHeld;
};
