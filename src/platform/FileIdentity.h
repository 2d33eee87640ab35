// Which file or folder an open handle holds, as the system tells them apart:
// its volume and its file id. Two handles with the same identity hold the same
// object, whatever spelling, short name, share or link each was opened by.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct TFileIdentity {
  ULONGLONG Volume = 0;  // the volume's serial number
  FILE_ID_128 File{};    // the file id within that volume

  bool operator==(const TFileIdentity& aOther) const;
};

// The identity of the object aHandle holds (opened with at least
// FILE_READ_ATTRIBUTES); none when the system does not say.
std::optional<TFileIdentity> IdentityOf(HANDLE aHandle);

// The identity of what aPath names now, a link there followed; none when it
// cannot be opened.
std::optional<TFileIdentity> IdentityOfPath(const std::wstring& aPath);

// Whether the object aEntry holds is the folder aFolder or lies below it: its
// own identity and that of each folder above it, as the system names the way
// to it from the handle, are compared with aFolder's.
bool IsAtOrBelow(HANDLE aEntry, const TFileIdentity& aFolder);
