// The safe formatter. Every message of the program goes through it, and its
// templates come from language files, so it checks each directive against its
// argument and never hands an outside template to the C runtime.
#include "SysUtils.h"

#include <cstdio>
#include <optional>
#include <vector>

// Turns a template and a list of typed arguments into text, or throws EConvertError when the two
// do not fit. One TFormatter walks the template left to right, copying plain text and handing what
// follows each lone "%" to Directive, which parses index, alignment, width and precision before
// Convert picks the conversion by letter. Parsing and conversion draw arguments through one shared
// cursor, so the order in which they are read matters. A mismatch is thrown as TFormatFault, which
// TryFormat turns into an empty result and Format into the public exception.
TResourceString SInvalidFormat{L"Format '%s' invalid or incompatible with argument"};

namespace {

// Widths and precisions beyond these are not a layout anyone asked for.
constexpr int kMaxWidth = 1024;
// A larger float precision is lowered to this, while a width or precision above kMaxWidth is a
// fault.
constexpr int kMaxFloatPrecision = 18;

struct TFormatFault {};

class TFormatter {
public:
  TFormatter(std::wstring_view aTemplate, std::initializer_list<TFormatArg> aArgs)
      : FTemplate(aTemplate), FArgs(aArgs.begin(), aArgs.end()) {}

  std::wstring Run() {
    for (size_t i = 0; i < FTemplate.size();) {
      wchar_t c = FTemplate[i++];
      if (c != L'%') {
        FResult += c;
        continue;
      }
      if (i >= FTemplate.size()) throw TFormatFault{};
      if (FTemplate[i] == L'%') {
        FResult += L'%';
        ++i;
        continue;
      }
      i = Directive(i);
    }
    // FResult is a member, so without the move it would be copied; it is given away here, so Run
    // is good for one call.
    return std::move(FResult);
  }

private:
  std::wstring_view FTemplate;
  std::vector<TFormatArg> FArgs;
  // Next argument to take. "*" and each conversion advance it, and an index moves it for the
  // directives after it too: "%1:s %s" with a, b, c gives "b c".
  size_t FNext = 0;
  std::wstring FResult;

  const TFormatArg::TValue& Arg() {
    if (FNext >= FArgs.size()) throw TFormatFault{};
    return FArgs[FNext++].Value();
  }

  // Reads a number or "*"; -1 when neither is there.
  int Number(size_t& i) {
    if (i < FTemplate.size() && FTemplate[i] == L'*') {
      ++i;
      const auto* value = std::get_if<int64_t>(&Arg());
      // The range is checked on the 64-bit value, before the cast to int could cut it.
      if (!value || *value < 0 || *value > kMaxWidth) throw TFormatFault{};
      return static_cast<int>(*value);
    }
    if (i >= FTemplate.size() || FTemplate[i] < L'0' || FTemplate[i] > L'9') return -1;
    int value = 0;
    while (i < FTemplate.size() && FTemplate[i] >= L'0' && FTemplate[i] <= L'9') {
      value = value * 10 + (FTemplate[i++] - L'0');
      // Checked at each digit, so value never passes 10249 and a long run of digits cannot
      // overflow.
      if (value > kMaxWidth) throw TFormatFault{};
    }
    return value;
  }

  size_t Directive(size_t i) {
    // Looks ahead without moving i, because digits are an index only when a colon follows: "%2:d"
    // picks argument 2, "%2d" has width 2.
    size_t digitsEnd = i;
    while (digitsEnd < FTemplate.size() && FTemplate[digitsEnd] >= L'0' && FTemplate[digitsEnd] <= L'9') ++digitsEnd;
    if (digitsEnd < FTemplate.size() && FTemplate[digitsEnd] == L':') {  // argument index
      int index = Number(i);
      // "%:d" has no number and means argument 0. An index past the end faults later, in Arg.
      FNext = static_cast<size_t>(index < 0 ? 0 : index);
      ++i;
    }
    bool left = false;
    if (i < FTemplate.size() && FTemplate[i] == L'-') {
      left = true;
      ++i;
    }
    // Width is read before precision and both before the value, so "%*.*f" takes its arguments in
    // that order.
    int width = Number(i);
    int precision = -1;
    if (i < FTemplate.size() && FTemplate[i] == L'.') {
      ++i;
      precision = Number(i);
      // A dot without digits means precision 0, unlike no dot at all, which stays -1 and selects
      // the default.
      if (precision < 0) precision = 0;
    }
    if (i >= FTemplate.size()) throw TFormatFault{};
    // Setting this bit makes an ASCII capital small, so "%D" and "%d" are the same.
    std::wstring text = Convert(FTemplate[i++] | 0x20, precision);
    if (width > 0 && static_cast<int>(text.size()) < width) {
      std::wstring pad(width - text.size(), L' ');
      text = left ? text + pad : pad + text;
    }
    FResult += text;
    return i;
  }

  std::wstring Convert(wchar_t aType, int aPrecision) {
    const TFormatArg::TValue& arg = Arg();
    switch (aType) {
      case L'd':
      case L'u':
      case L'x': {
        const auto* value = std::get_if<int64_t>(&arg);
        if (!value) throw TFormatFault{};
        return Integer(*value, aType, aPrecision);
      }
      case L'e':
      case L'f':
      case L'g':
      case L'n':
      case L'm': {
        const auto* value = std::get_if<double>(&arg);
        if (!value) throw TFormatFault{};
        return Float(*value, aType, aPrecision);
      }
      case L's': {
        const auto* value = std::get_if<std::wstring_view>(&arg);
        if (!value) throw TFormatFault{};
        // For a string the precision is a maximum length: "%.2s" of "abc" gives "ab".
        if (aPrecision >= 0 && static_cast<size_t>(aPrecision) < value->size()) return std::wstring(value->substr(0, aPrecision));
        return std::wstring(*value);
      }
      case L'p': {
        const auto* value = std::get_if<TPointer>(&arg);
        if (!value) throw TFormatFault{};
        return Integer(static_cast<int64_t>(reinterpret_cast<uintptr_t>(value->Value)), L'x', sizeof(void*) * 2);
      }
      default:
        throw TFormatFault{};
    }
  }

  static std::wstring Integer(int64_t aValue, wchar_t aType, int aPrecision) {
    uint64_t magnitude;
    bool negative = false;
    if (aType == L'd' && aValue < 0) {
      negative = true;
      // Negated as unsigned, since the lowest int64_t has no positive counterpart.
      magnitude = 0 - static_cast<uint64_t>(aValue);
    } else if (aType == L'u' && aValue < 0) {
      magnitude = static_cast<uint32_t>(aValue);  // a negative 32-bit number shown unsigned
    } else {
      magnitude = static_cast<uint64_t>(aValue);
    }
    const unsigned base = aType == L'x' ? 16 : 10;
    std::wstring digits;
    // The body runs at least once, so zero gives "0".
    do {
      unsigned digit = magnitude % base;
      digits.insert(digits.begin(), static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'A' + digit - 10));
      magnitude /= base;
    } while (magnitude);
    // Precision counts digits without the sign: "%.5d" of -42 gives "-00042".
    if (aPrecision > 0 && static_cast<int>(digits.size()) < aPrecision) digits.insert(0, aPrecision - digits.size(), L'0');
    return negative ? L"-" + digits : digits;
  }

  static std::wstring Float(double aValue, wchar_t aType, int aPrecision) {
    if (aPrecision < 0) aPrecision = aType == L'e' || aType == L'g' ? 15 : 2;
    if (aPrecision > kMaxFloatPrecision) aPrecision = kMaxFloatPrecision;
    // The C runtime gets only these fixed templates, never an outside one.
    const char* pattern = aType == L'e' ? "%.*E" : aType == L'g' ? "%.*G" : "%.*f";
    // The first call only measures; the second writes into a buffer with one extra place for the
    // terminating null, which is then cut off.
    int needed = std::snprintf(nullptr, 0, pattern, aPrecision, aValue);
    if (needed < 0) throw TFormatFault{};
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, aPrecision, aValue);
    text.resize(static_cast<size_t>(needed));
    if (aType == L'n' || aType == L'm') text = Grouped(text);
    return std::wstring(text.begin(), text.end());
  }

  // Thousands separators in the integer part of a fixed-point text.
  static std::string Grouped(const std::string& aText) {
    size_t begin = aText[0] == '-' ? 1 : 0;
    size_t end = aText.find('.');
    if (end == std::string::npos) end = aText.size();
    std::string result = aText.substr(0, begin);
    for (size_t i = begin; i < end; ++i) {
      // A comma goes in wherever a multiple of three digits remains: "-1234567.50" has begin 1 and
      // end 8, so commas precede indexes 2 and 5, giving "-1,234,567.50".
      if (i > begin && (end - i) % 3 == 0) result += ',';
      result += aText[i];
    }
    return result + aText.substr(end);
  }
};

std::optional<std::wstring> TryFormat(std::wstring_view aTemplate, std::initializer_list<TFormatArg> aArgs) {
  try {
    return TFormatter(aTemplate, aArgs).Run();
  } catch (const TFormatFault&) {
    return std::nullopt;
  }
}

}  // namespace

std::wstring Format(std::wstring_view aTemplate, std::initializer_list<TFormatArg> aArgs) {
  if (auto text = TryFormat(aTemplate, aArgs)) return std::move(*text);
  // The error text is itself translatable; a translation that does not fit
  // falls back to the built-in wording rather than failing again.
  std::wstring quoted(aTemplate);
  // The faulty template is passed as an argument, so its own "%" signs are not read as directives.
  auto message = TryFormat(SInvalidFormat.c_str(), {quoted});
  if (!message) message = L"Format '" + quoted + L"' invalid or incompatible with argument";
  throw EConvertError(std::move(*message));
}
