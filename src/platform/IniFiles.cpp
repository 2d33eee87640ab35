#include "IniFiles.h"

#include <windows.h>

#include "SysUtils.h"

TResourceString SIniFileWriteError{L"Unable to write to %s"};

namespace {
// The system cuts a value to the buffer it is given; larger values than this
// are cut here, which no setting of this program comes near.
constexpr DWORD kMaxValueLength = 1 << 20;
}  // namespace

std::wstring TIniFile::ReadString(const std::wstring& aSection, const std::wstring& aIdent,
                                  const std::wstring& aDefault) const {
  std::wstring buffer(256, L'\0');
  for (;;) {
    DWORD length = GetPrivateProfileStringW(aSection.c_str(), aIdent.c_str(), aDefault.c_str(), buffer.data(),
                                            static_cast<DWORD>(buffer.size()), FFileName.c_str());
    // A value that filled the buffer may have been cut; read it again into a larger one.
    if (length + 1 < buffer.size() || buffer.size() >= kMaxValueLength) {
      buffer.resize(length);
      return buffer;
    }
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

int TIniFile::ReadInteger(const std::wstring& aSection, const std::wstring& aIdent, int aDefault) const {
  return StrToIntDef(ReadString(aSection, aIdent, L""), aDefault);
}

void TIniFile::WriteString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aValue) {
  if (!WritePrivateProfileStringW(aSection.c_str(), aIdent.c_str(), aValue.c_str(), FFileName.c_str()))
    throw Exception(Format(SIniFileWriteError.c_str(), {FFileName}));
}

void TIniFile::WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue) {
  WriteString(aSection, aIdent, std::to_wstring(aValue));
}

void TIniFile::DeleteKey(const std::wstring& aSection, const std::wstring& aIdent) {
  WritePrivateProfileStringW(aSection.c_str(), aIdent.c_str(), nullptr, FFileName.c_str());
}
