#include "LangFile.h"

#include <windows.h>

#include <cstring>

#include "Handles.h"
#include "OpenInFolder.h"
#include "SysUtils.h"

bool ReadLangFileBytes(HANDLE aFolder, std::wstring_view aName, std::string& aBytes, TOplockWait& aWait,
                       TLangFileSkip& aSkip) {
  aBytes.clear();
  aSkip = lsNone;
  DWORD error = ERROR_SUCCESS;
  TOwnedKernelHandle file = OpenAsWaitSays(aWait, aFolder, aName, GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, odOpen, false, error);
  if (!file) {
    if (error == kErrorOplockBreakInProgress) aSkip = lsHeld;
    return false;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(file.Get(), FileAttributeTagInfo, &tag, sizeof(tag))) return false;
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsNamedInFolder(aFolder, file.Get(), aName)) {
    aSkip = lsLink;
    return false;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      static_cast<uint64_t>(size.QuadPart) > kMaxLangFileSize)
    return false;
  aBytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  // The size is known and capped, so the loop ends: each read either adds
  // bytes or ends the file early (the file shrank), which counts as unreadable.
  while (done < aBytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), aBytes.data() + done, static_cast<DWORD>(aBytes.size() - done), &read, nullptr) ||
        read == 0) {
      aBytes.clear();
      return false;
    }
    done += read;
  }
  return true;
}

std::wstring DecodeLangText(std::string_view aBytes) {
  if (aBytes.starts_with("\xEF\xBB\xBF")) return ToWide(aBytes.substr(3), CP_UTF8);
  if (aBytes.starts_with("\xFF\xFE")) {
    std::wstring text((aBytes.size() - 2) / 2, L'\0');
    std::memcpy(text.data(), aBytes.data() + 2, text.size() * sizeof(wchar_t));
    return text;
  }
  // One rule for every read of a run, whatever the process's default code
  // page says at the moment: a file that is valid UTF-8 is UTF-8, any other
  // is 8-bit text in code page 1251, the encoding of the files in the field.
  const bool utf8 = aBytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, aBytes.data(),
                                                          static_cast<int>(aBytes.size()), nullptr, 0) > 0;
  return ToWide(aBytes, utf8 ? CP_UTF8 : kLangFileCodePage);
}

std::wstring_view FirstLine(std::wstring_view aText) { return aText.substr(0, aText.find_first_of(L"\r\n")); }

void ParseLangLines(std::wstring_view aText, TLangTable& aTable) {
  size_t start = 0;
  while (start < aText.size()) {
    size_t end = aText.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) end = aText.size();
    const std::wstring_view line = aText.substr(start, end - start);
    start = end + (aText.substr(end, 2) == L"\r\n" ? 2 : 1);

    const size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) continue;
    std::wstring key(line.substr(0, equals));
    if (aTable.size() >= kMaxLangFileKeys && !aTable.contains(key)) break;
    aTable.insert_or_assign(std::move(key), std::wstring(line.substr(equals + 1)));
  }
}
