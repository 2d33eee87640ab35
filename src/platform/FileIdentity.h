// Which file or folder an open handle holds, as the system tells them apart:
// its volume and its file id. Two handles with the same identity hold the same
// object, whatever spelling, short name, share or link each was opened by.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct TFileIdentity {
  // The volume's serial number in the one width every system and file system
  // gives: the 32 bits of the volume's information (a 128-bit file id comes
  // with a 64-bit serial, which the fallback for file systems without such
  // ids could never equal).
  DWORD Volume = 0;
  FILE_ID_128 File{};  // the file id within that volume; a 64-bit index fills its low half

  bool operator==(const TFileIdentity& aOther) const;
};

// The identity of the object aHandle holds (opened with at least
// FILE_READ_ATTRIBUTES); none when the system does not say.
std::optional<TFileIdentity> IdentityOf(HANDLE aHandle);

// The same from the 64-bit file index alone, as IdentityOf reads it where the
// system gives no 128-bit id; equal to IdentityOf's for the same object.
std::optional<TFileIdentity> IndexIdentityOf(HANDLE aHandle);

// The identity a folder's listing gives an entry: its 64-bit id aFileId on the
// volume aVolume, as IndexIdentityOf reads it through a handle.
TFileIdentity ListedIdentity(DWORD aVolume, LONGLONG aFileId);

// The identity of what aPath names now, a link there followed; none when it
// cannot be opened.
std::optional<TFileIdentity> IdentityOfPath(const std::wstring& aPath);

// Whether the object aEntry holds is the folder aFolder or lies below it: its
// own identity and that of each folder above it, as the system names the way
// to it from the handle, are compared with aFolder's.
bool IsAtOrBelow(HANDLE aEntry, const TFileIdentity& aFolder);
