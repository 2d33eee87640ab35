// Language files: text files of lines key=value, told apart by their first
// bytes (EF BB BF: UTF-8, FF FE: UTF-16 little-endian); without a byte-order
// mark, UTF-8 when the bytes are valid UTF-8 and 8-bit text in code page 1251
// otherwise. They are outside input, so reading them has limits and never
// fails: what cannot be read is left out.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "OplockWait.h"

// A file larger than this is not read at all. Real language files of this
// program hold a few kilobytes.
inline constexpr uint64_t kMaxLangFileSize = 4 * 1024 * 1024;
// A file with more keys than this keeps the first ones; the rest is skipped.
inline constexpr size_t kMaxLangFileKeys = 65536;
// The code page of 8-bit language files (Cyrillic).
inline constexpr UINT kLangFileCodePage = 1251;

// Key to value, both as they stand in the file; a later line with the same
// key replaces the value.
using TLangTable = std::unordered_map<std::wstring, std::wstring>;

// Why a language file that is there was passed over.
enum TLangFileSkip {
  lsNone,
  lsHeld,  // another program keeps an opportunistic lock on it past the wait
  lsLink,  // it is a link: a language file is read only as itself
};

// The whole of the file aName in the folder held by aFolder (opened with
// FILE_TRAVERSE), opened relative to the folder's handle; false when it
// cannot be opened or read whole, is no file, or is larger than
// kMaxLangFileSize. Anyone who may read a language file may hold an
// opportunistic lock on it: the open meets it as aWait says (OpenAsWaitSays,
// which may turn aWait to owNever), and aSkip becomes lsHeld when the lock
// still stands. A file that is a link is not read, and aSkip becomes lsLink:
// Windows opens the link itself and shows its reparse point; Wine opens what
// a link points at, which the system then names other than aName in aFolder.
bool ReadLangFileBytes(HANDLE aFolder, std::wstring_view aName, std::string& aBytes, TOplockWait& aWait,
                       TLangFileSkip& aSkip);
// The text of a file's bytes by its byte-order mark, or by whether they are
// valid UTF-8. A UTF-16 text of odd length loses its last byte; bytes that
// are no valid character become U+FFFD.
std::wstring DecodeLangText(std::string_view aBytes);
// The text up to the first line end (CR LF, LF or CR).
std::wstring_view FirstLine(std::wstring_view aText);
// Fills aTable from the lines of aText. A line carries the key before its
// first "=" and the value after it; a line without "=" carries nothing.
void ParseLangLines(std::wstring_view aText, TLangTable& aTable);
