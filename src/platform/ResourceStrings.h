// Resource strings: named messages with a built-in text and a current text
// that translation rewrites in place, so reading one costs no lookup.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TResourceString {
public:
  constexpr explicit TResourceString(const wchar_t* aBuiltIn) : FText(aBuiltIn) {}
  TResourceString(const TResourceString&) = delete;
  TResourceString& operator=(const TResourceString&) = delete;

  // The current text; valid until the next language change.
  const wchar_t* c_str() const { return FText; }
  std::wstring str() const { return FText; }
  operator std::wstring() const { return FText; }

  // Makes aText the current text. The storage must outlive every later read;
  // the registry and the dialog texts keep theirs for the whole run.
  void SetText(const wchar_t* aText) { FText = aText; }

private:
  const wchar_t* FText;
};

// Registers aResString under aIdent (trimmed of spaces and control characters).
// A null resource string is ignored; duplicates are kept as separate entries.
void RegisterResourceString(TResourceString* aResString, std::wstring_view aIdent);

// A unit's messages as one table, each named once and registered under its own
// name, in the order written: REGISTER_RESOURCE_STRINGS(rs_a, rs_b) registers
// rs_a as "rs_a", then rs_b as "rs_b". Every argument is a plain variable name.
#define REGISTER_RESOURCE_STRINGS(...) RegisterResourceStringTable(L"" #__VA_ARGS__, {__VA_ARGS__})
// What the macro calls: aNames holds the strings' names, separated by commas.
void RegisterResourceStringTable(std::wstring_view aNames,
                                 std::initializer_list<std::reference_wrapper<TResourceString>> aStrings);

// Gives every registered resource string the text that aLookup yields for its
// identifier, in registration order; an empty result leaves the text as it is.
// "<BR>" in any letter case becomes CR LF.
void TranslateRegisteredStrings(const std::function<std::wstring(const std::wstring&)>& aLookup);

// Called after each registration; the language layer writes the generated
// language file through it. Only one observer exists at a time.
using TRegistrationObserver = std::function<void(const TResourceString&, const std::wstring& aIdent)>;
void SetRegistrationObserver(TRegistrationObserver aObserver);

struct TRegisteredString {
  const TResourceString* ResString;
  std::wstring Ident;
};
// A snapshot of the registry, in registration order.
std::vector<TRegisteredString> RegisteredStrings();

// "<BR>" (any letter case) to CR LF, and CR LF to "<BR>".
std::wstring BrToLineBreaks(std::wstring_view aText);
std::wstring LineBreaksToBr(std::wstring_view aText);
