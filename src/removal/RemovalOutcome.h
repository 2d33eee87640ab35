// What a removal that ran to its end leaves for the next restart. The entry
// turns it into the exit code; everything in it can be logged as it stands.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A file or folder of the product that could not be deleted now and is
// scheduled for deletion at the next restart.
struct TLeftover {
  std::wstring Path;  // as a user writes it
  bool IsFolder = false;
  // The system's reason the delete failed; for a folder, usually that it still
  // holds what goes before it.
  DWORD DeleteError = 0;
  // The programs that held the file, where the system could say (FileHolders.h).
  std::vector<std::wstring> HeldBy;
};

struct TRemovalOutcome {
  // In the order scheduled: each file before the folders that hold it, the
  // product folder last.
  std::vector<TLeftover> DeletedAtRestart;
  // Services that the manager still lists although the system says they are
  // marked for deletion: some other program holds them open, and the manager
  // drops them at the next restart. A service listed without that mark is no
  // part of this: nothing will take it off.
  std::vector<std::wstring> ServicesDeletedAtRestart;
  // The helper copy of the program that takes off the uninstaller's own file,
  // its language folder and the emptied product folder once this run has
  // ended (SelfRemoval.h); empty when the program runs from outside the
  // product folder, or when no helper could be started (those parts are then
  // among DeletedAtRestart).
  std::wstring SelfRemovalHelper;

  // Whether only a restart finishes the removal.
  bool RestartRequired() const { return !DeletedAtRestart.empty() || !ServicesDeletedAtRestart.empty(); }
};
