// Where the program looks for the libraries it, or a system library on its
// behalf, loads by name while it runs.
#pragma once

#include "Handles.h"

// Limits that search to the system folder. The program may run from a folder
// that others can write to (a download folder, or the temporary folder its
// own helper copy runs from), and a library planted there under a system
// library's name would run with the program's rights. Called first thing at
// start-up, before anything can load a library. On systems without the
// function for it (Windows 7 before its update), it at least takes the current
// folder out of the search.
//
// The libraries the program itself imports are found by the loader before
// any code runs, and no call can change that search: the program imports only
// those the system maps from its own folder whatever lies elsewhere, and
// loads every other one through TSystemLibrary below.
void LimitLibrarySearchToSystemFolder();

// A library that is not among those Windows maps only from its own folder
// (the "known" libraries: kernel32, user32, shell32, msvcrt...), loaded when
// first needed and from the system folder alone. Importing it statically would
// let the loader take a library of its name from the program's folder before
// any code of ours runs. Its functions are bound by name; a library or
// function the system lacks leaves them null.
class TSystemLibrary {
public:
  explicit TSystemLibrary(const wchar_t* aFileName);
  TSystemLibrary(const TSystemLibrary&) = delete;
  TSystemLibrary& operator=(const TSystemLibrary&) = delete;

  template <typename TFunction>
  void Bind(TFunction& aFunction, const char* aName) const {
    aFunction = reinterpret_cast<TFunction>(Address(aName));
  }

private:
  void* Address(const char* aName) const;
  TOwnedModule FModule;
};
