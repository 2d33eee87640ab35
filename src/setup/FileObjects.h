// File objects of uSetup: one file by its path (existence, version, read-only
// flag, deletion and copying with retries, Start-menu shortcuts), and a source
// and target pair copied in one call.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

class TFile {
public:
  TFile() = default;
  explicit TFile(std::wstring aName) : FName(std::move(aName)) {}

  const std::wstring& Name() const { return FName; }
  void SetName(const std::wstring& Value) { FName = Value; }
  bool ReadOnly() const { return GetReadOnly(); }

  // A file, not a folder, at Name; a link counts by what it points to.
  bool Exist() const;
  // The third version part in the upper 16 bits, the fourth in the lower; 0
  // for a missing file or one without a version resource.
  DWORD Version() const;
  // All four version parts, "0.0.0.0" when there are none.
  std::wstring VersionStr() const;
  // Deletes the file, trying while something holds it (30 failures, 100 ms
  // apart). Raises the OS error when the file stays.
  void Delete();
  // Copies this file over Target, creating its folders and clearing its
  // read-only flag first; up to 400 attempts. Raises rs_err_FileNotExist with
  // the path for a missing source, the OS error when every attempt failed.
  void CopyTo(TFile& Target);
  // A shortcut "<Programs>\<Target><Description>.lnk" to this file; Target is a
  // sub-path that ends in "\" or is empty.
  void CreateLink(const std::wstring& Target, const std::wstring& Description);
  // A shortcut "<Programs>\<Folder>\<Target>.lnk" to this file, its path in AFileLink.
  void CreateLink(const std::wstring& Folder, const std::wstring& Target, const std::wstring& Description,
                  std::wstring& AFileLink);
  // Deletes the folder "<Programs>\<Target>" with everything in it; a file there is left alone.
  // Raises rs_err_LinkFolderRefused with the path, before anything is deleted,
  // when Target names no folder below the Programs folder (empty, ".", "..")
  // or the shell cannot give the Programs folder.
  void RemoveLink(const std::wstring& Target);
  // Deletes the shortcut the second CreateLink makes, its path in AFileLink.
  void RemoveLink(const std::wstring& Folder, const std::wstring& Target, std::wstring& AFileLink);
  bool GetReadOnly() const;
  void SetReadOnly(bool Value);

private:
  void CopyFileTo(TFile& aTarget);
  void RaiseNotExist() const;

  std::wstring FName;
};

// A source and a target file, copied one over the other.
class TFileControl {
public:
  TFileControl(const std::wstring& aSourceFileName, const std::wstring& aTargetFileName);
  ~TFileControl();  // the source first, then the target
  TFileControl(const TFileControl&) = delete;
  TFileControl& operator=(const TFileControl&) = delete;

  TFile* Source() const { return FSource.get(); }
  TFile* Target() const { return FTarget.get(); }
  // Take the given file over; the one replaced goes back to the caller.
  std::unique_ptr<TFile> SetSource(std::unique_ptr<TFile> Value);
  std::unique_ptr<TFile> SetTarget(std::unique_ptr<TFile> Value);

  void Copy();

private:
  std::unique_ptr<TFile> FSource;
  std::unique_ptr<TFile> FTarget;
};

// Test seam: how many copies CopyTo attempts before it gives up (400), so
// that a test can reach the last one; returns the count it replaces.
int SetCopyAttempts(int aAttempts);

// Saves a shell shortcut AShortcutFile to AFileName with the description and
// arguments given, its working folder that of AFileName, creating the
// shortcut's folders. False when the save fails; raises EOleSysError when the
// shell's link object cannot be created. The caller initialises COM.
bool CreateShellLink(const std::wstring& AFileName, const std::wstring& AShortcutFile, const std::wstring& ADescription,
                     const std::wstring& AArguments);
