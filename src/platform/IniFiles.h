// INI files read and written key by key through the system's private-profile
// functions, which leave every other section and key of the file as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ResourceStrings.h"

extern TResourceString SIniFileWriteError;  // "Unable to write to %s"

class TIniFile {
public:
  explicit TIniFile(std::wstring aFileName) : FFileName(std::move(aFileName)) {}

  const std::wstring& FileName() const { return FFileName; }

  // The value, or aDefault when the file, section or key is missing.
  std::wstring ReadString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aDefault) const;
  // The value as an integer (decimal, or hexadecimal after "$" or "0x"), or
  // aDefault when it is missing or not a number.
  int ReadInteger(const std::wstring& aSection, const std::wstring& aIdent, int aDefault) const;

  // Writes the value; raises EOSError "Unable to write to <file>", the
  // system's reason on the next line, when the system cannot.
  void WriteString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aValue);
  void WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue);
  // Removes the key; a key or file that is not there is no failure.
  void DeleteKey(const std::wstring& aSection, const std::wstring& aIdent);

private:
  std::wstring FFileName;
};

// An INI file's whole content, read and changed in memory the way the
// private-profile functions read and change the file, for a file the program
// reads and writes through a handle it holds. Section and key names compare
// without regard to the case of ASCII letters; values are read without the
// spaces around them or one pair of enclosing quotes. Writing a key replaces
// its line (the key keeps its spelling), adds it after the last line of its
// section, or adds the section at the end; every other byte stays.
class TIniText {
public:
  // A file's bytes: UTF-16 after its byte-order mark FF FE, anything else byte
  // for byte, so that every byte comes back unchanged where nothing was
  // written (8-bit names and values read this way are not the file's own
  // characters; the program's keys and values are ASCII).
  static TIniText FromBytes(std::string_view aBytes);
  // The bytes in the encoding the text came in.
  std::string ToBytes() const;

  std::wstring ReadString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aDefault) const;
  int ReadInteger(const std::wstring& aSection, const std::wstring& aIdent, int aDefault) const;
  void WriteString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aValue);
  void WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue);

private:
  struct TLine {
    std::wstring Text;
    std::wstring End;  // the line's own break: CR LF, LF, CR, or none for the last line
  };
  // The section's header line and the line after its last non-blank line.
  struct TSectionLines {
    size_t Header;
    size_t End;
  };
  std::optional<TSectionLines> FindSection(const std::wstring& aSection) const;
  std::optional<size_t> FindKey(const TSectionLines& aSection, const std::wstring& aIdent) const;

  bool FUtf16 = false;
  std::vector<TLine> FLines;
};
