/*
 * Builds the numbered text around a line. AddToLine picks the count and index that fit the
 * handling of empty lines, expands the macros in the prefix and suffix, and then resolves their
 * escapes. The line itself is inserted as it is, so macros in it stay.
 */
#include "actions/formatting/line_numbering.h"

#include "actions/formatting/format_lines.h"
#include "platform/os/code_page.h"
#include "util/kv_text.h"

namespace formatting {
namespace {

std::string Padded(const std::string& digits, std::size_t width, bool on_left, char fill) {
  if (digits.size() >= width) return digits;
  const std::string pad(width - digits.size(), fill);
  return on_left ? pad + digits : digits + pad;
}

}  // namespace

std::string ExpandLineNumberMacros(const std::string& text, std::int64_t total, std::int64_t index) {
  if (text.find('%') == std::string::npos) return text;
  // The width comes from the total: with 120 lines, index 6 turns "%0d%" into "007".
  const std::size_t width = std::to_string(total).size();
  const std::string n = std::to_string(index + 1);
  // Index 0 gives "a" and index 25 "z". The code wraps at 256, so index 159 reaches byte 0 and
  // yields no letter.
  const auto code = static_cast<unsigned char>((97 + index) % 256);
  const std::string letter = code == 0 ? std::string() : std::string(1, static_cast<char>(code));
  const std::string upper =
      code == 0 ? std::string() : std::string(1, static_cast<char>(os::Cp1252ToUpper(code)));
  std::string result = text;
  Kvb_ReplaceAll(result, "%d%", n);
  Kvb_ReplaceAll(result, "%0d%", Padded(n, width, true, '0'));
  Kvb_ReplaceAll(result, "%sd%", Padded(n, width, true, ' '));
  Kvb_ReplaceAll(result, "%-d%", Padded(n, width, false, ' '));
  Kvb_ReplaceAll(result, "%c%", letter);
  Kvb_ReplaceAll(result, "%C%", upper);
  return result;
}

std::string AddToLine(const std::string& line, const LineAdditions& add, std::int64_t total_lines,
                      std::int64_t non_empty_lines, std::int64_t index, std::int64_t non_empty_index) {
  // Skipped empty lines take no number.
  if (!add.also_empty_lines && line.empty()) return line;
  const std::int64_t total = add.also_empty_lines ? total_lines : non_empty_lines;
  const std::int64_t at = add.also_empty_lines ? index : non_empty_index;
  return UnescapeText(ExpandLineNumberMacros(add.prefix, total, at)) + line +
         UnescapeText(ExpandLineNumberMacros(add.suffix, total, at));
}

}  // namespace formatting
