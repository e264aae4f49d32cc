/*
 * Converts between Windows-1252 bytes and UTF-8 or UTF-16LE, and measures, cuts and compares the
 * 8-bit text. ToCp1252 decodes one code point at a time and writes a byte, an escape or '?'; the
 * way back asks EscapeAt at each position before it takes a single byte. The UTF-16 functions go
 * through UTF-8, so the escape rules live in one place. Scans must start at a character boundary,
 * because EscapeAt judges only the bytes from the given position on.
 */
#include "code_page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace os {
namespace {

// Code points of 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kHighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kLargestCodePoint = 0x10FFFF;
// Escape values from here on carry one raw byte: kRawByteBase + byte.
constexpr char32_t kRawByteBase = 0x110000;
constexpr char32_t kEscapeRadix = 36;
constexpr char kEscapeDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

bool HasCp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return true;
  return std::find(kHighControlBlock.begin(), kHighControlBlock.end(), cp) !=
         kHighControlBlock.end();
}

// Only what the encoder writes counts as an escape, so ordinary text that happens to hold
// 0x81 and four letters reads as itself.
bool IsEscapeValue(char32_t value) {
  // A byte below 0x80 is valid UTF-8 by itself, so the encoder never has to carry one and such
  // values are refused.
  if (value >= kRawByteBase + 0x80 && value <= kRawByteBase + 0xFF) return true;
  if (value > kLargestCodePoint || IsSurrogate(value)) return false;
  // The table lists 0x81 as its own code point, so HasCp1252Byte accepts it and the escape of
  // U+0081 needs a test of its own. Other values that have a byte are refused: 0x81 "001T" would
  // be 65, the letter A, and so stays five separate characters.
  return value == kCp1252EscapeByte || !HasCp1252Byte(value);
}

std::optional<char32_t> EscapeDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<char32_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<char32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'z') return static_cast<char32_t>(c - 'a' + 10);
  return std::nullopt;
}

// The value of the escape that begins at text[pos], if one does.
std::optional<char32_t> EscapeAt(std::string_view text, std::size_t pos) {
  if (pos + kCp1252EscapeBytes > text.size() ||
      static_cast<unsigned char>(text[pos]) != kCp1252EscapeByte) {
    return std::nullopt;
  }
  char32_t value = 0;
  for (std::size_t i = 1; i < kCp1252EscapeBytes; ++i) {
    const auto digit = EscapeDigitValue(text[pos + i]);
    if (!digit) return std::nullopt;
    // Four digits reach at most 36^4 - 1 = 1679615, so the value cannot overflow; those beyond the
    // encoder's range fall to IsEscapeValue.
    value = value * kEscapeRadix + *digit;
  }
  if (!IsEscapeValue(value)) return std::nullopt;
  return value;
}

void AppendEscape(std::string& out, char32_t value) {
  char digits[kCp1252EscapeBytes - 1];
  // Remainders give the last digit first, so the buffer fills from the back: a carried byte 0xFF
  // is 0x1100FF = 1114367 and becomes "NVUN". Small values keep their leading zeros, since
  // EscapeAt expects exactly four digits.
  for (std::size_t i = sizeof digits; i-- > 0;) {
    digits[i] = kEscapeDigits[value % kEscapeRadix];
    value /= kEscapeRadix;
  }
  out += static_cast<char>(kCp1252EscapeByte);
  out.append(digits, sizeof digits);
}

// Does not check its value: a surrogate would come out as three bytes that DecodeUtf8 refuses, so
// the callers keep surrogates away.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at text[pos] and advances pos past it; nothing (pos
// unchanged) when the byte there does not begin one: a stray continuation byte, a cut or
// overlong sequence, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  // The lead byte is read before any length check, so pos must lie inside the text.
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (pos + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Indexed by sequence length, this refuses overlong forms: C0 80 decodes to 0, below the 0x80 a
  // two-byte sequence must reach. Accepting it would lose the original bytes on the way back.
  constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallestOfLength[length] || cp > kLargestCodePoint || IsSurrogate(cp)) {
    return std::nullopt;
  }
  pos += length;
  return cp;
}

enum class Unmappable { kEscape, kQuestionMark };

std::string ToCp1252(std::string_view text, Unmappable unmappable) {
  std::string out;
  out.reserve(text.size());
  // Where U+0081 went in as a lone 0x81; escaped afterwards only where what follows it would
  // make it read as an escape, so text without such a run keeps its bytes.
  std::vector<std::size_t> lone_escape_bytes;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto cp = DecodeUtf8(text, pos);
    if (!cp) {
      if (unmappable == Unmappable::kEscape) {
        AppendEscape(out, kRawByteBase + static_cast<unsigned char>(text[pos]));
      } else {
        out += '?';
      }
      // Only one byte is consumed after a failure, so each bad byte gets its own escape or '?': a
      // cut E2 82 at the end of the text gives two. Decoding then resumes at the next byte, which
      // may begin a good sequence.
      ++pos;
    } else if (*cp == kCp1252EscapeByte) {
      lone_escape_bytes.push_back(out.size());
      out += static_cast<char>(kCp1252EscapeByte);
    } else if (HasCp1252Byte(*cp)) {
      out += CodePointToCp1252(*cp);
    } else if (unmappable == Unmappable::kEscape) {
      AppendEscape(out, *cp);
    } else {
      out += '?';
    }
  }
  // From the back, so earlier positions stay valid; an escape inserted behind a lone byte
  // begins with 0x81, which is no digit, so it never changes that byte's reading.
  for (auto it = lone_escape_bytes.rbegin(); it != lone_escape_bytes.rend(); ++it) {
    // U+0081 followed by the plain text "00T0" would read back as U+0414. Its lone byte therefore
    // becomes 0x81 "003L" (129 = 3 * 36 + 21), with "00T0" left behind it as text. The test has to
    // wait until the following bytes are in the output.
    if (!EscapeAt(out, *it)) continue;
    std::string escape;
    AppendEscape(escape, kCp1252EscapeByte);
    out.replace(*it, 1, escape);
  }
  return out;
}

}  // namespace

std::size_t Cp1252CharacterBytes(std::string_view text, std::size_t pos) {
  return EscapeAt(text, pos) ? kCp1252EscapeBytes : 1;
}

std::string_view Cp1252Head(std::string_view text, std::size_t max_chars) {
  std::size_t end = 0;
  for (std::size_t chars = 0; chars < max_chars && end < text.size(); ++chars) {
    // EscapeAt accepts an escape only if all of it lies in the text, so end cannot run past the
    // size.
    end += Cp1252CharacterBytes(text, end);
  }
  return text.substr(0, end);
}

std::string_view Cp1252HeadBytes(std::string_view text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + Cp1252CharacterBytes(text, end);
    // For "a" followed by an escape, a limit of 4 bytes gives just "a", as the escape would end at
    // byte 6.
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

std::size_t Cp1252Length(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += Cp1252CharacterBytes(text, pos)) ++chars;
  return chars;
}

std::string Cp1252WithoutEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto value = EscapeAt(text, pos);
    if (!value) {
      out += text[pos++];
      continue;
    }
    // An escaped U+0081 returns to its single byte, because the code page does have that one.
    out += *value == kCp1252EscapeByte ? static_cast<char>(kCp1252EscapeByte) : '?';
    pos += kCp1252EscapeBytes;
  }
  return out;
}

char32_t Cp1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControlBlock[byte - 0x80];
  return byte;
}

char CodePointToCp1252(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (std::size_t i = 0; i < kHighControlBlock.size(); ++i) {
    if (kHighControlBlock[i] == code_point) return static_cast<char>(0x80 + i);
  }
  // A real '?' gives the same result, so ToCp1252 asks HasCp1252Byte first to tell the two apart.
  return '?';
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (const auto value = EscapeAt(text, pos)) {
      // A carried byte goes out raw; encoding it as a code point would turn it into two bytes and
      // change the original text.
      if (*value >= kRawByteBase) {
        out += static_cast<char>(*value - kRawByteBase);
      } else {
        AppendUtf8(out, *value);
      }
      pos += kCp1252EscapeBytes;
    } else {
      AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(text[pos])));
      ++pos;
    }
  }
  return out;
}

std::string Utf8ToCp1252Lossless(std::string_view text) {
  return ToCp1252(text, Unmappable::kEscape);
}

std::string Utf16LeToCp1252Lossless(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size() / 2);
  const auto unit_at = [&](std::size_t pos) -> char32_t {
    return static_cast<unsigned char>(bytes[pos]) |
           static_cast<char32_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8;
  };
  for (std::size_t pos = 0; pos + 1 < bytes.size(); pos += 2) {
    const char32_t unit = unit_at(pos);
    if (unit == 0) break;
    // The low half must be wholly present before it is read; a high surrogate at the end falls
    // through to the '?' below.
    if (unit >= 0xD800 && unit <= 0xDBFF && pos + 3 < bytes.size()) {
      const char32_t low = unit_at(pos + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        // Skips the low half; the loop's own step skips the high one. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600.
        pos += 2;
        continue;
      }
    }
    if (IsSurrogate(unit)) {
      // Replaced here because its UTF-8 form would be invalid, and the lossless conversion would
      // then escape it as three separate bytes.
      utf8 += '?';
    } else {
      AppendUtf8(utf8, unit);
    }
  }
  return Utf8ToCp1252Lossless(utf8);
}

std::string Cp1252ToUtf16Le(std::string_view text) {
  const std::string utf8 = Cp1252ToUtf8(text);
  std::string bytes;
  bytes.reserve(utf8.size() * 2);
  const auto append_unit = [&](char32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Stays in place when decoding fails; DecodeUtf8 leaves pos alone then, so the else branch has
    // to step over the bad byte or the loop would not end.
    char32_t cp = 0xFFFD;
    if (const auto decoded = DecodeUtf8(utf8, pos)) {
      cp = *decoded;
    } else {
      ++pos;
    }
    if (cp >= 0x10000) {
      append_unit(0xD800 + ((cp - 0x10000) >> 10));
      append_unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      append_unit(cp);
    }
  }
  return bytes;
}

std::string Utf8ToCp1252(std::string_view text) { return ToCp1252(text, Unmappable::kQuestionMark); }

unsigned char Cp1252ToUpper(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 0x20;
  switch (byte) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    // This pair lies outside the 0x20 distance used below: subtracting it from 0xFF would give
    // 0xDF, which is ß.
    case 0xFF: return 0x9F;  // ÿ
    default: break;
  }
  // 0xF7 is the division sign and 0xD7 the multiplication sign; they sit 0x20 apart like a letter
  // pair but are no letters.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return byte - 0x20;
  return byte;
}

unsigned char Cp1252ToLower(unsigned char byte) {
  if (byte >= 'A' && byte <= 'Z') return byte + 0x20;
  switch (byte) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: break;
  }
  // Ends at 0xDE because 0xDF is ß, itself a lower-case letter; adding 0x20 would turn it into ÿ.
  if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return byte + 0x20;
  return byte;
}

bool Cp1252SameText(std::string_view a, std::string_view b) {
  // Case mapping is one byte to one byte, so texts of different length cannot match. Escaped
  // characters compare by their digits, so the two cases of a letter outside the code page count
  // as different: U+0414 is "00T0", U+0434 is "00TW".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Cp1252ToUpper(static_cast<unsigned char>(a[i])) !=
        Cp1252ToUpper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace os
