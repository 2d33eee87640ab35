/*
 * Keeps a program-wide list of resource strings with their identifiers and points them at
 * translated texts. Registration appends an entry and tells the observer; translation later walks
 * the list, looks up each identifier and stores the result in the entry. Strings must therefore be
 * registered before the translation runs.
 */
#include "ResourceStrings.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

struct TEntry {
  TResourceString* ResString;
  std::wstring Ident;
  std::wstring Translated;  // owned text the resource string points at once translated
};

// A deque keeps every entry's address, and so its text's, stable while it grows.
std::deque<TEntry>& Entries() {
  // Created on first use, so it is ready even for a registration made during static
  // initialisation.
  static std::deque<TEntry> entries;
  return entries;
}

TRegistrationObserver& Observer() {
  static TRegistrationObserver observer;
  return observer;
}

// Drops spaces and all characters below them, so tabs and line breaks go too.
std::wstring_view Trim(std::wstring_view aText) {
  while (!aText.empty() && aText.front() <= L' ') aText.remove_prefix(1);
  while (!aText.empty() && aText.back() <= L' ') aText.remove_suffix(1);
  return aText;
}

// aPos must not exceed the text's size, as the subtraction is unsigned. Setting bit 0x20 folds
// capitals to small letters, so "<BR>" and "<br>" both match.
bool IsBrAt(std::wstring_view aText, size_t aPos) {
  if (aText.size() - aPos < 4) return false;
  return aText[aPos] == L'<' && (aText[aPos + 1] | 0x20) == L'b' && (aText[aPos + 2] | 0x20) == L'r' &&
         aText[aPos + 3] == L'>';
}

}  // namespace

void RegisterResourceString(TResourceString* aResString, std::wstring_view aIdent) {
  std::wstring ident(Trim(aIdent));
  if (!aResString) return;
  Entries().push_back({aResString, ident, {}});
  // An observer hears only of registrations made after it was set; RegisteredStrings gives the
  // earlier ones.
  if (Observer()) Observer()(*aResString, ident);
}

void RegisterResourceStringTable(std::wstring_view aNames,
                                 std::initializer_list<std::reference_wrapper<TResourceString>> aStrings) {
  for (TResourceString& resString : aStrings) {
    // With "A, B" the first name is "A" and " B" remains, trimmed on registration. Without a
    // further comma the position is clamped to the end, so the last name takes the rest.
    const size_t comma = std::min(aNames.find(L','), aNames.size());
    RegisterResourceString(&resString, aNames.substr(0, comma));
    aNames.remove_prefix(std::min(comma + 1, aNames.size()));
  }
}

void TranslateRegisteredStrings(const std::function<std::wstring(const std::wstring&)>& aLookup) {
  for (TEntry& entry : Entries()) {
    std::wstring text = BrToLineBreaks(aLookup(entry.Ident));
    // An empty lookup result leaves the string with the text it has.
    if (text.empty()) continue;
    // The entry owns the text for as long as the resource string points at it.
    entry.Translated = std::move(text);
    // Must follow every change of the entry's text, since the move may release the buffer used
    // before.
    entry.ResString->SetText(entry.Translated.c_str());
  }
}

void SetRegistrationObserver(TRegistrationObserver aObserver) { Observer() = std::move(aObserver); }

std::vector<TRegisteredString> RegisteredStrings() {
  std::vector<TRegisteredString> result;
  for (const TEntry& entry : Entries()) result.push_back({entry.ResString, entry.Ident});
  return result;
}

std::wstring BrToLineBreaks(std::wstring_view aText) {
  std::wstring result;
  result.reserve(aText.size());
  for (size_t i = 0; i < aText.size();) {
    if (IsBrAt(aText, i)) {
      result += L"\r\n";
      i += 4;
    } else {
      result += aText[i++];
    }
  }
  return result;
}

std::wstring LineBreaksToBr(std::wstring_view aText) {
  std::wstring result;
  result.reserve(aText.size());
  for (size_t i = 0; i < aText.size(); ++i) {
    // Only the full pair is converted; a lone carriage return or line feed is copied as it stands.
    if (aText[i] == L'\r' && i + 1 < aText.size() && aText[i + 1] == L'\n') {
      result += L"<BR>";
      ++i;
    } else {
      result += aText[i];
    }
  }
  return result;
}
