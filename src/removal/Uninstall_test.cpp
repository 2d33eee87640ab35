// The built program's import table, read from its file: which libraries the
// loader maps before any of the program's code runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SysUtils.h"
#include "TestSupport.h"

namespace {

// The libraries Windows maps only from the system folder, whatever lies
// beside a program: the "KnownDLLs" of Windows 7 and of Windows 10 alike, and
// ntdll, which the system maps into every process before anything else.
const std::set<std::string> kSystemFolderOnly = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "difxapi.dll", "gdi32.dll",  "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll",   "msvcrt.dll",   "normaliz.dll", "nsi.dll",   "ntdll.dll",    "ole32.dll",
    "oleaut32.dll", "psapi.dll",   "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll",   "wldap32.dll", "ws2_32.dll"};

std::string Lower(std::string aText) {
  std::transform(aText.begin(), aText.end(), aText.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return aText;
}

// A PE file's bytes, read with bounds: the same reading serves a 32-bit and
// a 64-bit program, whichever the test program is.
class TPeFile {
public:
  explicit TPeFile(std::vector<char> aBytes) : FBytes(std::move(aBytes)) {}

  // The names of the libraries in the import and delay-import directories,
  // in lower case; nullopt when the file is no PE file this reading knows.
  std::optional<std::vector<std::string>> ImportedLibraries() const {
    IMAGE_DOS_HEADER dos;
    if (!Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
    const size_t nt = static_cast<size_t>(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    WORD magic = 0;
    if (!Read(nt, signature) || signature != IMAGE_NT_SIGNATURE || !Read(nt + 4, file) ||
        !Read(nt + 4 + sizeof(file), magic))
      return std::nullopt;
    const size_t optional = nt + 4 + sizeof(file);
    IMAGE_DATA_DIRECTORY imports{}, delayed{};
    ULONGLONG imageBase = 0;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
      IMAGE_OPTIONAL_HEADER32 header;
      if (!Read(optional, header)) return std::nullopt;
      imports = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
      delayed = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
      imageBase = header.ImageBase;
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
      IMAGE_OPTIONAL_HEADER64 header;
      if (!Read(optional, header)) return std::nullopt;
      imports = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
      delayed = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
      imageBase = header.ImageBase;
    } else {
      return std::nullopt;
    }
    const size_t sections = optional + file.SizeOfOptionalHeader;
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section;
      if (!Read(sections + i * sizeof(section), section)) return std::nullopt;
      FSections.push_back(section);
    }

    std::vector<std::string> names;
    FFunctions.clear();
    const bool wide = magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    if (imports.VirtualAddress) {
      for (DWORD at = imports.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR entry;
        if (!ReadAt(at, entry)) return std::nullopt;
        if (entry.Name == 0) break;
        std::optional<std::string> name = TextAt(entry.Name);
        if (!name) return std::nullopt;
        names.push_back(Lower(*name));
        if (!ReadFunctions(names.back(), entry.OriginalFirstThunk ? entry.OriginalFirstThunk : entry.FirstThunk, wide))
          return std::nullopt;
      }
    }
    if (delayed.VirtualAddress) {
      for (DWORD at = delayed.VirtualAddress;; at += sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) {
        IMAGE_DELAYLOAD_DESCRIPTOR entry;
        if (!ReadAt(at, entry)) return std::nullopt;
        if (entry.DllNameRVA == 0) break;
        // The oldest form holds addresses rather than offsets into the image.
        const DWORD name = entry.Attributes.RvaBased ? entry.DllNameRVA
                                                     : static_cast<DWORD>(entry.DllNameRVA - imageBase);
        std::optional<std::string> text = TextAt(name);
        if (!text) return std::nullopt;
        names.push_back(Lower(*text));
      }
    }
    return names;
  }

  // The functions the import directory names, each with its library (lower
  // case); those imported by number have "#" and the number. Filled by
  // ImportedLibraries.
  const std::vector<std::pair<std::string, std::string>>& ImportedFunctions() const { return FFunctions; }

private:
  bool ReadFunctions(const std::string& aLibrary, DWORD aThunks, bool aWide) const {
    for (DWORD at = aThunks;; at += aWide ? 8 : 4) {
      ULONGLONG thunk = 0;
      if (aWide) {
        if (!ReadAt(at, thunk)) return false;
      } else {
        DWORD narrow = 0;
        if (!ReadAt(at, narrow)) return false;
        thunk = narrow;
      }
      if (thunk == 0) return true;
      const bool byNumber = aWide ? (thunk & IMAGE_ORDINAL_FLAG64) != 0 : (thunk & IMAGE_ORDINAL_FLAG32) != 0;
      if (byNumber) {
        FFunctions.emplace_back(aLibrary, "#" + std::to_string(thunk & 0xFFFF));
        continue;
      }
      std::optional<std::string> name = TextAt(static_cast<DWORD>(thunk) + 2);  // past the hint
      if (!name) return false;
      FFunctions.emplace_back(aLibrary, *name);
    }
  }

  template <typename T>
  bool Read(size_t aOffset, T& aValue) const {
    if (aOffset > FBytes.size() || FBytes.size() - aOffset < sizeof(T)) return false;
    std::memcpy(&aValue, FBytes.data() + aOffset, sizeof(T));
    return true;
  }

  // The file offset of an address relative to the image; nullopt outside every section.
  std::optional<size_t> Offset(DWORD aRva) const {
    for (const IMAGE_SECTION_HEADER& section : FSections) {
      const DWORD size = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
      if (aRva >= section.VirtualAddress && aRva - section.VirtualAddress < size)
        return static_cast<size_t>(section.PointerToRawData) + (aRva - section.VirtualAddress);
    }
    return std::nullopt;
  }

  template <typename T>
  bool ReadAt(DWORD aRva, T& aValue) const {
    const std::optional<size_t> offset = Offset(aRva);
    return offset && Read(*offset, aValue);
  }

  std::optional<std::string> TextAt(DWORD aRva) const {
    const std::optional<size_t> offset = Offset(aRva);
    if (!offset || *offset >= FBytes.size()) return std::nullopt;
    const char* start = FBytes.data() + *offset;
    const char* end = static_cast<const char*>(std::memchr(start, 0, FBytes.size() - *offset));
    if (!end) return std::nullopt;
    return std::string(start, end);
  }

  std::vector<char> FBytes;
  mutable std::vector<IMAGE_SECTION_HEADER> FSections;
  mutable std::vector<std::pair<std::string, std::string>> FFunctions;
};

std::vector<char> FileBytes(const std::wstring& aPath) {
  std::ifstream file(aPath.c_str(), std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The other build's program (32-bit beside the 64-bit twin, and the other way
// round), where that build has made it: a path of the build machine, reached
// through Wine's drive for the root of the Linux file system.
std::wstring OtherBuildsProgram() {
  std::wstring path = ToWide(UNINSTALL_OTHER_BUILD);
  if (path.starts_with(L"/")) path = L"Z:" + path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Names that Windows' own copy of a library in the set forwards to a library
// outside it, which the loader then looks for like any other: advapi32 hands
// its random-number and memory-encryption functions on to cryptbase.dll.
// Wine's advapi32 answers them itself, so its export table cannot show this.
const std::set<std::pair<std::string, std::string>> kForwardedOutsideTheSet = {
    {"advapi32.dll", "SystemFunction036"},  // RtlGenRandom
    {"advapi32.dll", "SystemFunction040"},  // RtlEncryptMemory
    {"advapi32.dll", "SystemFunction041"},  // RtlDecryptMemory
};

const IMAGE_NT_HEADERS* HeadersOf(HMODULE aModule) {
  const auto* base = reinterpret_cast<const BYTE*>(aModule);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

// The libraries aModule imports itself: the loader maps them, from the system
// folder for a library of the set, before anything can be resolved in them.
std::set<std::string> OwnImports(HMODULE aModule) {
  std::set<std::string> names;
  const auto* base = reinterpret_cast<const BYTE*>(aModule);
  const IMAGE_DATA_DIRECTORY directory = HeadersOf(aModule)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress) return names;
  for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name; ++entry)
    names.insert(Lower(reinterpret_cast<const char*>(base + entry->Name)));
  return names;
}

// Where the system's copy of aLibrary (mapped into this test program) sends
// aFunction: the library of a forwarder ("cryptbase.dll") that the library
// does not import itself, which the loader then looks for when it resolves
// the name; empty when the library answers it itself, forwards it to one it
// has mapped already, or this reading cannot tell.
std::string ForwardedTo(const std::string& aLibrary, const std::string& aFunction) {
  const HMODULE module = LoadLibraryExA(aLibrary.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return {};
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const IMAGE_NT_HEADERS* nt = HeadersOf(module);
  const IMAGE_DATA_DIRECTORY directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (!directory.VirtualAddress) return {};
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* numbers = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    if (aFunction != reinterpret_cast<const char*>(base + names[i])) continue;
    const DWORD at = functions[numbers[i]];
    // A forwarder's address lies inside the export directory: "LIBRARY.Function".
    if (at < directory.VirtualAddress || at >= directory.VirtualAddress + directory.Size) return {};
    const std::string text = reinterpret_cast<const char*>(base + at);
    const std::string target = Lower(text.substr(0, text.find('.'))) + ".dll";
    return OwnImports(module).count(target) ? std::string() : target;
  }
  return {};
}

// Libraries named by the system's API sets resolve through its own schema,
// never through a search.
bool IsApiSet(const std::string& aLibrary) { return aLibrary.starts_with("api-ms-") || aLibrary.starts_with("ext-ms-"); }

// Libraries outside the set above that a library of the set may forward to
// all the same: kernelbase, which the system maps with kernel32 into every
// process before any program's import is resolved, and shcore and combase,
// which Windows forwards to only from Windows 8 on, where they are known
// libraries too (Windows 7 answers those names in the library itself).
const std::set<std::string> kForwardTargetsTheSystemMaps = {"kernelbase.dll", "shcore.dll", "combase.dll"};

}  // namespace

TEST(ProgramImports, OnlyLibrariesThatWindowsMapsFromTheSystemFolderAreImported) {
  std::vector<std::wstring> programs = {TestBinFolder() + L"uninstall.exe"};
  const std::wstring other = OtherBuildsProgram();
  if (FileExists(other))
    programs.push_back(other);
  else
    std::printf("note: the other build's program is not built (%s); only this build's is read\n",
                ToNarrow(other).c_str());
  for (const std::wstring& program : programs) {
    SCOPED_TRACE(ToNarrow(program));
    const std::optional<std::vector<std::string>> libraries = TPeFile(FileBytes(program)).ImportedLibraries();
    ASSERT_TRUE(libraries) << "not a program file this test can read";
    EXPECT_NE(std::find(libraries->begin(), libraries->end(), "kernel32.dll"), libraries->end())
        << "the import table was read";
    for (const std::string& library : *libraries)
      EXPECT_TRUE(kSystemFolderOnly.count(library)) << library << " may be taken from the program's folder";
  }
}

// A function of a library in the set may still lead the loader outside it:
// no imported name is resolved in a library that could be taken from the
// program's folder.
TEST(ProgramImports, NoImportedFunctionLeadsOutsideTheSystemsOwnLibraries) {
  std::vector<std::wstring> programs = {TestBinFolder() + L"uninstall.exe"};
  if (const std::wstring other = OtherBuildsProgram(); FileExists(other)) programs.push_back(other);
  for (const std::wstring& program : programs) {
    SCOPED_TRACE(ToNarrow(program));
    TPeFile file(FileBytes(program));
    ASSERT_TRUE(file.ImportedLibraries()) << "not a program file this test can read";
    ASSERT_FALSE(file.ImportedFunctions().empty()) << "the import table's functions were read";
    for (const auto& [library, function] : file.ImportedFunctions()) {
      EXPECT_FALSE(kForwardedOutsideTheSet.count({library, function}))
          << library << "!" << function << " is resolved by Windows in a library outside the system's own set";
      const std::string target = ForwardedTo(library, function);
      if (!target.empty()) {
        EXPECT_TRUE(kSystemFolderOnly.count(target) || kForwardTargetsTheSystemMaps.count(target) || IsApiSet(target))
            << library << "!" << function << " is forwarded to " << target;
      }
    }
  }
}
