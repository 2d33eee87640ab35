// INI files read and written key by key through the system's private-profile
// functions, which leave every other section and key of the file as it is.
#pragma once

#include <string>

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

  // Writes the value; raises "Unable to write to <file>" when the system cannot.
  void WriteString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aValue);
  void WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue);
  // Removes the key; a key or file that is not there is no failure.
  void DeleteKey(const std::wstring& aSection, const std::wstring& aIdent);

private:
  std::wstring FFileName;
};
