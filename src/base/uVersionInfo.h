// The version resource of a file on disk, read once, and the running module's
// own file and version.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

// A file version in two halves: MS holds major (high 16 bits) and minor (low
// 16 bits), LS release (high) and build (low). All names the same 32 bits as MS.
struct TLongVersion {
  union {
    int32_t MS;
    int32_t All;
  };
  int32_t LS;
};

// Reads the version resource of a file when created. A missing file, a file
// without a version resource or a failed read are not errors: the object is
// then not valid and every text query answers empty.
class TVersionInfo {
public:
  std::unique_ptr<wchar_t[]> FFileName;  // a private copy of the name, zero-terminated
  bool FValid = false;                   // the whole resource was read
  DWORD FSize = 0;                       // the resource's size in bytes, as the system reports it
  std::unique_ptr<BYTE[]> FBuffer;       // the raw resource, FSize bytes
  DWORD FHandle = 0;                     // what the size query hands back for the read

  explicit TVersionInfo(const std::wstring& AFileName);
  virtual ~TVersionInfo() = default;
  TVersionInfo(const TVersionInfo&) = delete;
  TVersionInfo& operator=(const TVersionInfo&) = delete;

  // Reads the resource; called once, by the constructor.
  void ReadVersionInfo();
  std::wstring FileName() const { return FFileName.get(); }
  // The fixed version record, or null when not valid or the block has none.
  const VS_FIXEDFILEINFO* FixedFileInfo() const;
  // The fixed record's file version; 0.0.0.0 when there is no fixed record.
  TLongVersion FileLongVersion() const;
  // The first entry of the translation table (language in the low 16 bits,
  // code page in the high), or null when there is none.
  const DWORD* GetTranslation() const;
  // That entry as eight upper-case hexadecimal digits, language first
  // ("040904E4"); empty when there is no entry.
  std::wstring GetTranslationString() const;
  // The string value VerName of the first translation's table, or empty.
  std::wstring GetVerValue(const std::wstring& VerName) const;
  // The stored "FileVersion" text; when the table has none, the fixed version
  // as "major.minor.release.build".
  std::wstring FileVersion() const;

private:
  // The value at aSubBlock inside the block, or null.
  const void* Query(const std::wstring& aSubBlock, UINT* aLength = nullptr) const;
};

// The module this code is linked into: the program itself, or a library that
// carries it.
HMODULE CurrentModule();
// The running module's file name: the program's full file name, or a library's
// name as the system reports it into 255 characters.
std::wstring ModuleFileName();
// The version information of the running module's file.
std::unique_ptr<TVersionInfo> ModuleVersionInfo();
