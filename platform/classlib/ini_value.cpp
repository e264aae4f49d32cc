/*
 * Turns typed property values into the text stored after the "=" of an INI line, and back. Both
 * directions go through std::visit: Encoder is picked by the value itself, Decoder by the kind
 * that `like` holds, so the look of the stored text never decides its type. Decoder receives the
 * text trimmed but still quoted, because the text rules need the quotes, while the other kinds
 * take off what quotes they need to. Memo lines are joined into one text first and then follow the
 * text rules.
 */
#include "ini_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "platform/classlib/color_names.h"

namespace classlib {
namespace {

constexpr std::string_view kTextPrefix = "text:";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Profile reading: one pair of matching quotes comes off.
std::string_view Unquote(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

// Gives -1 for a character that is no hex digit, which callers must test before combining digits.
// Lower case is read too, though the encoders write upper case.
int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

// Succeeds only when the whole text is used up: "12x" stops at the "x" and gives nothing, as does
// a number outside the type's range.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number number{};
  // Taken before a plus sign comes off. Removing a prefix moves only the start, so this end stays
  // right.
  const char* end = text.data() + text.size();
  // std::from_chars accepts a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

std::string EncodeDouble(double value) {
  // The shortest exact form of a double takes at most 24 characters, as in
  // "-1.7976931348623157e+308".
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string EncodeColor(TColor color) {
  if (const auto name = ColorToIdent(color)) return std::string(*name);
  auto bits = static_cast<std::uint32_t>(color);
  std::string text = "$00000000";
  // Fills the digits from the right, four bits at a time, and stops before the "$" at index 0:
  // bits 0xFF give "$000000FF".
  for (std::size_t i = text.size() - 1; i > 0; --i, bits >>= 4) text[i] = kHexDigits[bits & 0xF];
  return text;
}

std::optional<TColor> DecodeColor(std::string_view text) {
  if (const auto named = IdentToColor(text)) return named;
  if (!text.empty() && text.front() == '$') {
    // One to eight digits may follow the "$", as many as 32 bits hold. Missing leading digits
    // count as zero, so "$FF" is 255.
    if (text.size() < 2 || text.size() > 9) return std::nullopt;
    std::uint32_t bits = 0;
    for (char digit : text.substr(1)) {
      const int value = HexValue(digit);
      if (value < 0) return std::nullopt;
      bits = bits << 4 | static_cast<std::uint32_t>(value);
    }
    return static_cast<TColor>(bits);
  }
  const auto number = ParseNumber<std::int64_t>(text);
  // The range covers signed and unsigned spellings of the same 32 bits: -1 and 4294967295 decode
  // to one colour.
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<TColor>(static_cast<std::uint32_t>(*number));
}

// Checks only the form of a name, ASCII letters, digits and "_" with no digit in front. Whether
// such an enumeration value exists is not tested here.
bool IsIdent(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return !(text.front() >= '0' && text.front() <= '9');
}

std::string EncodeSet(const TSetValue& set) {
  std::string text = "[";
  for (std::size_t i = 0; i < set.members.size(); ++i) {
    if (i > 0) text += ',';
    text += set.members[i];
  }
  return text + "]";
}

std::optional<TSetValue> DecodeSet(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  TSetValue set;
  std::string_view rest = text.substr(1, text.size() - 2);
  // Empty brackets are a valid empty set and must return before the loop, which refuses an empty
  // member: "[a,]" gives nothing.
  if (TrimIniBlanks(rest).empty()) return set;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view member = TrimIniBlanks(rest.substr(0, comma));
    if (!IsIdent(member)) return std::nullopt;
    set.members.emplace_back(member);
    if (comma == std::string_view::npos) return set;
    rest.remove_prefix(comma + 1);
  }
}

// std::visit picks the overload by the kind held, so a kind added to TPropertyValue needs its rule
// here and in Decoder.
struct Encoder {
  std::string operator()(bool value) const { return value ? "\"True\"" : "\"False\""; }
  std::string operator()(std::int64_t value) const { return std::to_string(value); }
  std::string operator()(double value) const { return EncodeDouble(value); }
  std::string operator()(const std::string& value) const { return EncodeIniText(value); }
  std::string operator()(const TStringLines& value) const { return EncodeIniText(JoinLines(value)); }
  std::string operator()(const TColorValue& value) const { return EncodeColor(value.color); }
  std::string operator()(const TIdentValue& value) const { return value.name; }
  std::string operator()(const TSetValue& value) const { return EncodeSet(value); }
};

// Decodes into the kind of the alternative it is called with.
struct Decoder {
  std::string_view stored;  // trimmed, quotes still on

  std::optional<TPropertyValue> operator()(bool) const {
    const std::string_view word = Unquote(stored);
    // The comparison is exact: "true" or "1" gives nothing.
    if (word == "True") return true;
    if (word == "False") return false;
    return std::nullopt;
  }
  std::optional<TPropertyValue> operator()(std::int64_t) const {
    if (auto number = ParseNumber<std::int64_t>(TrimIniBlanks(Unquote(stored)))) return *number;
    return std::nullopt;
  }
  std::optional<TPropertyValue> operator()(double) const {
    const auto number = ParseNumber<double>(TrimIniBlanks(Unquote(stored)));
    // std::from_chars also reads "inf" and "nan", which are refused here.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return *number;
  }
  std::optional<TPropertyValue> operator()(const std::string&) const {
    if (auto text = DecodeIniText(stored)) return std::move(*text);
    return std::nullopt;
  }
  std::optional<TPropertyValue> operator()(const TStringLines&) const {
    if (auto text = DecodeIniText(stored)) return SplitLines(*text);
    return std::nullopt;
  }
  std::optional<TPropertyValue> operator()(const TColorValue&) const {
    if (auto color = DecodeColor(TrimIniBlanks(Unquote(stored)))) return TColorValue{*color};
    return std::nullopt;
  }
  std::optional<TPropertyValue> operator()(const TIdentValue&) const {
    const std::string_view name = TrimIniBlanks(Unquote(stored));
    if (!IsIdent(name)) return std::nullopt;
    return TIdentValue{std::string(name)};
  }
  std::optional<TPropertyValue> operator()(const TSetValue&) const {
    if (auto set = DecodeSet(TrimIniBlanks(Unquote(stored)))) return std::move(*set);
    return std::nullopt;
  }
};

}  // namespace

// The result points into the argument, so the caller's text must outlive it. A text of blanks
// alone gives an empty view.
std::string_view TrimIniBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string EncodeIniText(std::string_view text) {
  bool has_control = false;
  // Where char is signed, bytes from 128 up are negative and would count as below 32 without the
  // cast.
  for (char c : text) has_control |= static_cast<unsigned char>(c) < 32;
  // A "$" stays single in this form, because DecodeIniText looks for escapes only after the
  // "text:" prefix.
  if (!has_control) return "\"" + std::string(text) + "\"";
  std::string encoded = std::string(kTextPrefix) + "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '$') {
      encoded += "$$";
    } else if (byte < 32) {
      // A CR, code 13, has the halves 0 and 13 and becomes "$0D".
      encoded += '$';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0xF];
    } else {
      encoded += c;
    }
  }
  return encoded + "\"";
}

std::optional<std::string> DecodeIniText(std::string_view stored) {
  // The quotes tell the two forms apart: a plain text that begins with "text:" is stored with a
  // quote in front and so does not match the prefix.
  if (!stored.starts_with(kTextPrefix)) return std::string(Unquote(stored));
  const std::string_view body = Unquote(stored.substr(kTextPrefix.size()));
  std::string text;
  text.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '$') {
      text += body[i];
    } else if (i + 1 < body.size() && body[i + 1] == '$') {
      text += '$';
      ++i;
    } else {
      // Both digits must be there: in "a$0" the "$" is at 1 and 1 + 2 reaches the size 3, so the
      // text is refused.
      if (i + 2 >= body.size()) return std::nullopt;
      const int high = HexValue(body[i + 1]);
      const int low = HexValue(body[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      text += static_cast<char>(high << 4 | low);
      i += 2;
    }
  }
  return text;
}

std::string EncodeIniValue(const TPropertyValue& value) { return std::visit(Encoder{}, value); }

// Pass the value with its quotes, as ReadRawValue gives it. ReadString has already taken one pair
// off, which could turn a plain text into the escaped form.
std::optional<TPropertyValue> DecodeIniValue(std::string_view stored, const TPropertyValue& like) {
  return std::visit(Decoder{TrimIniBlanks(stored)}, like);
}

std::string JoinLines(const TStringLines& lines) {
  std::string text;
  // The last line gets its CR LF too, so an empty line at the end survives: "a" and "" become "a",
  // CR LF, CR LF, which SplitLines reads as two lines again.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TStringLines SplitLines(std::string_view text) {
  TStringLines lines;
  std::size_t start = 0;
  // A line end that closes the text starts no further line, and an empty text gives no lines.
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF counts as one line end, so no empty line appears between the two. At the end of the
    // text compare sees only what is left, so a final lone CR moves on by one.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace classlib
