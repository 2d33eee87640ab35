#include "uVersionInfo.h"

#include <cwchar>

#include "LibrarySearch.h"
#include "SysUtils.h"

namespace {

// The version library's functions, from the system folder (LibrarySearch.h).
// A system without them reads every file as one without a version resource.
struct TVersionLibrary {
  TSystemLibrary Library{L"version.dll"};
  decltype(&GetFileVersionInfoSizeW) InfoSize = nullptr;
  decltype(&GetFileVersionInfoW) Info = nullptr;
  decltype(&VerQueryValueW) QueryValue = nullptr;

  TVersionLibrary() {
    Library.Bind(InfoSize, "GetFileVersionInfoSizeW");
    Library.Bind(Info, "GetFileVersionInfoW");
    Library.Bind(QueryValue, "VerQueryValueW");
  }
  bool Available() const { return InfoSize && Info && QueryValue; }
};

const TVersionLibrary& VersionLibrary() {
  static const TVersionLibrary library;
  return library;
}

}  // namespace

TVersionInfo::TVersionInfo(const std::wstring& AFileName) : FFileName(new wchar_t[AFileName.size() + 1]) {
  std::wmemcpy(FFileName.get(), AFileName.c_str(), AFileName.size() + 1);
  ReadVersionInfo();
}

void TVersionInfo::ReadVersionInfo() {
  FValid = false;
  FBuffer.reset();
  const TVersionLibrary& library = VersionLibrary();
  if (!library.Available()) return;
  FSize = library.InfoSize(FFileName.get(), &FHandle);
  if (FSize == 0) return;
  try {
    FBuffer.reset(new BYTE[FSize]);
    FValid = library.Info(FFileName.get(), FHandle, FSize, FBuffer.get()) != FALSE;
  } catch (...) {
    FValid = false;
    throw;
  }
}

const void* TVersionInfo::Query(const std::wstring& aSubBlock, UINT* aLength) const {
  if (!FValid) return nullptr;
  void* value = nullptr;
  UINT length = 0;
  if (!VersionLibrary().QueryValue(FBuffer.get(), aSubBlock.c_str(), &value, &length) || !value) return nullptr;
  if (aLength) *aLength = length;
  return value;
}

const VS_FIXEDFILEINFO* TVersionInfo::FixedFileInfo() const {
  UINT length = 0;
  const void* value = Query(L"\\", &length);
  if (!value || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
  return static_cast<const VS_FIXEDFILEINFO*>(value);
}

TLongVersion TVersionInfo::FileLongVersion() const {
  TLongVersion version{};
  if (const VS_FIXEDFILEINFO* fixed = FixedFileInfo()) {
    version.MS = static_cast<int32_t>(fixed->dwFileVersionMS);
    version.LS = static_cast<int32_t>(fixed->dwFileVersionLS);
  }
  return version;
}

const DWORD* TVersionInfo::GetTranslation() const {
  UINT length = 0;
  const void* value = Query(L"\\VarFileInfo\\Translation", &length);
  if (!value || length < sizeof(DWORD)) return nullptr;
  return static_cast<const DWORD*>(value);
}

std::wstring TVersionInfo::GetTranslationString() const {
  const DWORD* translation = GetTranslation();
  if (!translation) return {};
  DWORD swapped = (*translation << 16) | (*translation >> 16);
  return Format(L"%.8x", {swapped});
}

std::wstring TVersionInfo::GetVerValue(const std::wstring& VerName) const {
  if (!FValid) return {};
  // Built to its full length: a long name is looked up as it stands rather
  // than cut to fit a fixed buffer.
  UINT length = 0;
  const void* value = Query(L"\\StringFileInfo\\" + GetTranslationString() + L"\\" + VerName, &length);
  if (!value) return {};
  // The length counts characters, the terminator included when there is one.
  std::wstring_view text(static_cast<const wchar_t*>(value), length);
  return std::wstring(text.substr(0, text.find(L'\0')));
}

std::wstring TVersionInfo::FileVersion() const {
  std::wstring result = GetVerValue(L"FileVersion");
  if (result.empty() && FValid) {
    TLongVersion version = FileLongVersion();
    auto ms = static_cast<uint32_t>(version.MS), ls = static_cast<uint32_t>(version.LS);
    result = Format(L"%d.%d.%d.%d", {ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF});
  }
  return result;
}

HMODULE CurrentModule() {
  HMODULE module = nullptr;
  // The address of this very function lies in the module that carries the library.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&CurrentModule), &module))
    return GetModuleHandleW(nullptr);
  return module;
}

std::wstring ModuleFileName() {
  HMODULE module = CurrentModule();
  if (module == GetModuleHandleW(nullptr)) return FullModuleFileName(module);
  // A library reports its name into 256 characters, and longer names are cut:
  // the form its callers have always been given.
  wchar_t buffer[256] = {};
  DWORD length = GetModuleFileNameW(module, buffer, 255);
  return std::wstring(buffer, length);
}

std::unique_ptr<TVersionInfo> ModuleVersionInfo() { return std::make_unique<TVersionInfo>(ModuleFileName()); }
