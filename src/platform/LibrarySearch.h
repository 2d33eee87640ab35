// Where the program looks for the libraries it, or a system library on its
// behalf, loads by name while it runs.
#pragma once

// Limits that search to the system folder. The program may run from a folder
// that others can write to (a download folder, or the temporary folder its
// own helper copy runs from), and a library planted there under a system
// library's name would run with the program's rights. Called first thing at
// start-up, before anything can load a library. On systems without the
// function for it (Windows 7 before its update), it at least takes the current
// folder out of the search.
//
// The libraries the program itself imports are found by the loader before
// any code runs; no call can change that search, so the program's folder must
// be one that only administrators can write to.
void LimitLibrarySearchToSystemFolder();
