// The demo product in the test prefix, for the tests that run the real
// uninstall.exe against it: installing it the way the product's installer
// does, taking every trace of it (and of the runs' private folders) off
// again, and looking at what is left.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/ProductConstants.h"
#include "steps/UninstallKey.h"  // ProductKeyExists
#include "common/Product.h"  // ProductFolder

// Deletes the product's entry among the installed programs (or the entry
// aName beside it) with its subkeys, in the registry view the program uses;
// a locked one is opened up first.
void DeleteProductKey(const wchar_t* aName = kProductKeyName);
// Gives the product's existing key an empty access list, so that nobody may
// do anything with it, as an administrator or a security program may leave
// it. The system's answer.
LSTATUS LockProductKey();
// Writes the text value aName under HKLM\aKey in the program's view, creating
// the key; fails the test when the key cannot be created.
void WriteProgramViewValue(const std::wstring& aKey, const wchar_t* aName, const wchar_t* aValue);

// Installs the demo product; aArguments go to the main executable's
// self-registration. Fails the test when the product is not there afterwards.
void InstallProduct(const std::wstring& aArguments = L"");
// Removes the services, the folder and the key, the product's scheduled
// deletions, and the runs' private folders with theirs.
void CleanProduct();
void ExpectProductGone();

// The scheduled deletions that lie in the product folder.
std::vector<std::wstring> ProductDeletionsPending();
// After a run whose exit code is aExitCode, while another program still holds
// the product folder open with delete sharing: the folder's name stays while
// it is held, so the run must have ended with 3010 and scheduled the folder.
// Shared by every test of a held product folder, so that none of them takes
// its expectation from what it happens to see.
void ExpectHeldProductFolderScheduled(DWORD aExitCode);
// The runs' private folders on the disk: folders "Keepcase-removal-" and 32
// hexadecimal digits beside the product folder, spelt out here apart from the
// program's own code.
std::vector<std::wstring> PrivateFolders();
// The scheduled deletions that lie in a private folder, the folders included.
std::vector<std::wstring> PrivateFolderDeletionsPending();
// Deletes every private folder (waiting, bounded, for a program that still
// runs from one to end) and takes them off the scheduled deletions.
void RemovePrivateFolders();

// Copies aProgram ("uninstall.exe", or a test double of it such as
// "entry-probe.exe") from the test programs' folder into aFolder (ending in
// "\") with the English file in its language folder, as an installation that
// offers English has it; the copy's path. Fails the test when a copy cannot
// be made.
std::wstring CopyProgramWithEnglish(const std::wstring& aFolder, const std::wstring& aProgram = L"uninstall.exe");

// The text of the "/?" dialog, in the current language, of a program whose
// file version is aVersion (empty: a program without one).
std::wstring UsageTextFor(const std::wstring& aVersion);
