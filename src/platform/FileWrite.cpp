// Writing a whole file at once, for the units that save text they built in memory.
#include <algorithm>

#include "Handles.h"
#include "SysUtils.h"

TResourceString SFCreateErrorEx{L"Cannot create file \"%s\". %s"};
TResourceString SFWriteErrorEx{L"Cannot write to file \"%s\". %s"};

void SaveBytesToFile(const std::wstring& aFileName, std::string_view aBytes) {
  TOwnedKernelHandle file(
      CreateFileW(aFileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    DWORD code = GetLastError();
    throw EFCreateError(Format(SFCreateErrorEx.c_str(), {aFileName, SysErrorMessage(code)}));
  }
  while (!aBytes.empty()) {
    // WriteFile takes at most 4 GB a call; a short write goes round again.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(aBytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.Get(), aBytes.data(), chunk, &written, nullptr) || written == 0) {
      DWORD code = GetLastError();
      throw EWriteError(Format(SFWriteErrorEx.c_str(), {aFileName, SysErrorMessage(code)}));
    }
    aBytes.remove_prefix(written);
  }
}
