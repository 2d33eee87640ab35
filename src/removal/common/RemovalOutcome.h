// What a removal that ran to its end leaves for the next restart, and the one
// way anything is put there. The entry turns it into the exit code;
// everything in it can be logged as it stands.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A file or folder of the product that could not be deleted now and is
// scheduled for deletion at the next restart: a file moved into the run's
// private folder and scheduled there, or, where it could not be moved, a file
// or folder scheduled by its path.
struct TLeftover {
  std::wstring Path;  // extended-length form, where the run found it
  bool IsFolder = false;
  // The system's reason the delete failed; for a folder, usually that it still
  // holds what goes before it.
  DWORD DeleteError = 0;
  // The programs that held the file, where the system could say (FileHolders.h).
  std::vector<std::wstring> HeldBy;
  // Where the file waits in the private folder (extended-length form); empty
  // when it is scheduled by its own path, MoveError then saying why.
  std::wstring MovedTo;
  DWORD MoveError = 0;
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
  // Whether only a restart finishes the removal.
  bool RestartRequired() const { return !DeletedAtRestart.empty() || !ServicesDeletedAtRestart.empty(); }
  // Whether aPath itself (extended-length form) is already scheduled.
  bool Scheduled(const std::wstring& aPath) const;
};

// Whether aPath is aTop or lies below it, both in the same form (the long
// form, as the folder walk gives paths); letter case does not matter.
bool LiesAtOrBelow(const std::wstring& aPath, const std::wstring& aTop);

// Whether aPath is accounted for by one of aParts: it is one, lies below one,
// or is a folder on the way to one (which stays while the part does).
bool AccountedFor(const std::wstring& aPath, const std::vector<std::wstring>& aParts);

// A folder that someone besides the trusted accounts may change, and who.
struct TOpenFolder {
  std::wstring Folder;  // extended-length form; empty: none
  std::wstring Who;     // that someone, by name
  bool Open() const { return !Who.empty(); }
};

// The first folder on the way to aFolder (extended-length form), from the
// volume's root down to the folder that holds it, where someone else may put
// another folder in the place of the next one down (OtherWhoMayChangeFolder
// with fcWayThrough). The restart deletes by path, long after the run has
// looked: below such a folder the path may lead elsewhere by then. One that
// cannot be judged counts as open to everyone.
TOpenFolder WhoMayChangeWayTo(const std::wstring& aFolder);

// Refuses to schedule aPath (extended-length form) by its path because aOpen
// is open to someone else: logs it, and returns the refusal in the run's
// words, for a failure's message.
std::wstring RefuseToSchedule(const std::wstring& aPath, bool aIsFolder, const TOpenFolder& aOpen);

// Schedules aPath (extended-length form) for deletion at the next restart, by
// its path, as the system account deletes then. Nothing is scheduled where a
// link stands on the path now: the restart would delete what it leads to. An
// entry that its holder keeps from being opened even for its attributes is
// judged by the folder that holds it; one that is gone by now
// (IsEntryGone) is not scheduled, since whatever takes its name later is no
// part of the run's. 0 when scheduled, else the system's reason
// (kEntryChangedError for a link).
DWORD ScheduleAtRestart(const std::wstring& aPath, bool aIsFolder);
