/*
 * Gives INI access in two ways. TIniFile hands each call to the Windows private-profile functions
 * along with a file name, while TIniText splits a byte string into lines, edits those and joins
 * them again. In TIniText, FindSection yields a range of line indexes and FindKey searches that
 * range; reading and writing both start from this pair. Inserting a line shifts the indexes, so
 * each call looks them up afresh. TIniText opens no file: its caller passes the bytes to FromBytes
 * and stores what ToBytes returns.
 */
#include "IniFiles.h"

#include <windows.h>

#include <cstring>

#include "SysUtils.h"

TResourceString SIniFileWriteError{L"Unable to write to %s"};

namespace {
// The system cuts a value to the buffer it is given; larger values than this
// are cut here, which no setting of this program comes near.
constexpr DWORD kMaxValueLength = 1 << 20;

// The result is a view into the caller's text, so that text must outlive it. Only spaces and tabs
// are stripped.
std::wstring_view Trimmed(std::wstring_view aText) {
  while (!aText.empty() && (aText.front() == L' ' || aText.front() == L'\t')) aText.remove_prefix(1);
  while (!aText.empty() && (aText.back() == L' ' || aText.back() == L'\t')) aText.remove_suffix(1);
  return aText;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  // Lengths are passed because a view need not end in a null character; TRUE ignores case, and the
  // ordinal comparison does not depend on the user's locale.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The name of a section header line "[name]", or nothing for any other line.
std::optional<std::wstring_view> SectionName(std::wstring_view aLine) {
  aLine = Trimmed(aLine);
  if (aLine.empty() || aLine.front() != L'[') return std::nullopt;
  aLine.remove_prefix(1);
  // Without a closing bracket find gives npos and the rest of the line is the name, so "[ML" names
  // ML. Text after the bracket is ignored: "[ ML ] x" also names ML.
  return Trimmed(aLine.substr(0, aLine.find(L']')));
}

}  // namespace

std::wstring TIniFile::ReadString(const std::wstring& aSection, const std::wstring& aIdent,
                                  const std::wstring& aDefault) const {
  // A cut value comes back one character shorter than the buffer, so a length of 255 here means
  // another read with 512. Doubling from 256 lands exactly on kMaxValueLength after twelve rounds,
  // which ends the loop.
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
  // The empty default makes a missing key look like text that is no number, so both cases end in
  // aDefault.
  return StrToIntDef(ReadString(aSection, aIdent, L""), aDefault);
}

void TIniFile::WriteString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aValue) {
  if (WritePrivateProfileStringW(aSection.c_str(), aIdent.c_str(), aValue.c_str(), FFileName.c_str())) return;
  // Read before Format runs, because later calls may change the thread's last-error value.
  const DWORD error = GetLastError();
  throw EOSError(Format(SIniFileWriteError.c_str(), {FFileName}), error);
}

void TIniFile::WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue) {
  WriteString(aSection, aIdent, std::to_wstring(aValue));
}

void TIniFile::DeleteKey(const std::wstring& aSection, const std::wstring& aIdent) {
  // The null value makes the function remove the key's line; an empty string would leave "key="
  // behind.
  WritePrivateProfileStringW(aSection.c_str(), aIdent.c_str(), nullptr, FFileName.c_str());
}

TIniText TIniText::FromBytes(std::string_view aBytes) {
  TIniText result;
  std::wstring text;
  if (aBytes.starts_with("\xFF\xFE")) {
    result.FUtf16 = true;
    text.resize((aBytes.size() - 2) / 2);
    std::memcpy(text.data(), aBytes.data() + 2, text.size() * sizeof(wchar_t));
  } else {
    // The step through unsigned char keeps each byte between 0 and 255; a signed char would turn
    // 0xC0 into 0xFFC0.
    for (char c : aBytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  // Each line keeps its own break: "a\r\nb" becomes "a" with CR LF and "b" with none. A break at
  // the very end adds no empty line after it.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) {
      result.FLines.push_back({text.substr(start), L""});
      break;
    }
    // The comparison stops at the end of the text, so a final lone CR counts as a break of one
    // character.
    const size_t breakLength = text.compare(end, 2, L"\r\n") == 0 ? 2 : 1;
    result.FLines.push_back({text.substr(start, end - start), text.substr(end, breakLength)});
    start = end + breakLength;
  }
  return result;
}

std::string TIniText::ToBytes() const {
  std::wstring text;
  for (const TLine& line : FLines) text += line.Text + line.End;
  if (FUtf16) {
    std::string bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
  }
  std::string bytes;
  for (wchar_t c : text) bytes += static_cast<char>(c);  // what was read byte for byte, or ASCII written since
  return bytes;
}

// The first section of that name wins. End moves only past non-blank lines: for "[ML]", "a=1", "",
// "[Next]" the result is Header 0 and End 2, so a new key lands before the blank line. An empty
// section has End at Header + 1.
std::optional<TIniText::TSectionLines> TIniText::FindSection(const std::wstring& aSection) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    std::optional<std::wstring_view> name = SectionName(FLines[i].Text);
    if (!name || !SameName(*name, Trimmed(aSection))) continue;
    TSectionLines section{i, i + 1};
    for (size_t j = i + 1; j < FLines.size() && !SectionName(FLines[j].Text); ++j)
      if (!Trimmed(FLines[j].Text).empty()) section.End = j + 1;
    return section;
  }
  return std::nullopt;
}

// Returns the first match; lines without an equals sign are passed over.
std::optional<size_t> TIniText::FindKey(const TSectionLines& aSection, const std::wstring& aIdent) const {
  for (size_t i = aSection.Header + 1; i < aSection.End; ++i) {
    const std::wstring& text = FLines[i].Text;
    const size_t equals = text.find(L'=');
    if (equals != std::wstring::npos && SameName(Trimmed(std::wstring_view(text).substr(0, equals)), Trimmed(aIdent)))
      return i;
  }
  return std::nullopt;
}

std::wstring TIniText::ReadString(const std::wstring& aSection, const std::wstring& aIdent,
                                  const std::wstring& aDefault) const {
  std::optional<TSectionLines> section = FindSection(aSection);
  std::optional<size_t> line = section ? FindKey(*section, aIdent) : std::nullopt;
  if (!line) return aDefault;
  const std::wstring& text = FLines[*line].Text;
  // FindKey returns only lines that hold an equals sign, so find succeeds here. The first one
  // splits the line: "a=b=c" has the value "b=c".
  std::wstring_view value = Trimmed(std::wstring_view(text).substr(text.find(L'=') + 1));
  // The size check keeps a lone quote from serving as both ends of a pair.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::wstring(value);
}

int TIniText::ReadInteger(const std::wstring& aSection, const std::wstring& aIdent, int aDefault) const {
  return StrToIntDef(ReadString(aSection, aIdent, L""), aDefault);
}

void TIniText::WriteString(const std::wstring& aSection, const std::wstring& aIdent, const std::wstring& aValue) {
  const std::wstring keyLine = std::wstring(Trimmed(aIdent)) + L"=" + aValue;
  std::optional<TSectionLines> section = FindSection(aSection);
  if (section) {
    if (std::optional<size_t> line = FindKey(*section, aIdent)) {
      // The key keeps its spelling; the value after it is replaced.
      std::wstring& text = FLines[*line].Text;
      // The new string is complete before text is overwritten, which matters because the view
      // points into text. Spaces around the name go, and the line's own break stays.
      text = std::wstring(Trimmed(std::wstring_view(text).substr(0, text.find(L'=')))) + L"=" + aValue;
      return;
    }
  }
  // A new line goes where the file's last line ended; that line gets a break.
  const size_t at = section ? section->End : FLines.size();
  // Without this, a file ending in "a=1" would run on as "a=1[ML]". The check on at covers an
  // empty file, which has no line before it.
  if (at > 0 && FLines[at - 1].End.empty()) FLines[at - 1].End = L"\r\n";
  std::vector<TLine> added;
  if (!section) added.push_back({L"[" + std::wstring(Trimmed(aSection)) + L"]", L"\r\n"});
  added.push_back({keyLine, L"\r\n"});
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

void TIniText::WriteInteger(const std::wstring& aSection, const std::wstring& aIdent, int aValue) {
  WriteString(aSection, aIdent, std::to_wstring(aValue));
}
