/*
 * Cuts, joins and rewrites byte strings, building results in new strings instead of shifting bytes
 * within the input. SplitFormatLines knows only CR LF, so a text with lone CR or LF has to pass
 * NormalizeLineBreaks first. Split and join are not exact inverses, as each drops some empty
 * lines.
 */
#include "actions/formatting/format_lines.h"

#include "actions/text_placeholders.h"
#include "platform/os/code_page.h"

namespace formatting {

std::vector<std::string> SplitFormatLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string JoinFormatLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    // The lines "", "a", "", "b" give "a\r\n\r\nb": only the leading empty line is lost.
    if (joined.empty()) {
      joined = line;
    } else {
      joined += "\r\n";
      joined += line;
    }
  }
  return joined;
}

std::string UnescapeText(const std::string& text) {
  return actions::UnescapeNewlinesAndTabs(text, true);
}

std::string NormalizeLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      // The LF of a pair is passed over here, or it would add a second break; "\n\r" still gives
      // two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

namespace {

std::string LowerCp1252(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

void ReplaceInText(std::string& text, const std::string& find, const std::string& replacement,
                   bool first_only, bool ignore_case) {
  if (find.empty()) return;
  // Searching a lower-cased copy keeps every offset the same, the code page mapping one byte to
  // one byte.
  const std::string haystack = ignore_case ? LowerCp1252(text) : std::string();
  const std::string needle = ignore_case ? LowerCp1252(find) : find;
  // Hits come from search_in, but the pieces are copied from text, so the parts around a hit keep
  // their case.
  const std::string& search_in = ignore_case ? haystack : text;
  std::string result;
  std::size_t copied = 0;
  std::size_t hit = search_in.find(needle);
  if (hit == std::string::npos) return;
  result.reserve(text.size());
  while (hit != std::string::npos) {
    result.append(text, copied, hit - copied);
    result += replacement;
    // Going on after the whole hit keeps matches apart: replacing "aa" by "b" in "aaa" gives "ba".
    copied = hit + needle.size();
    if (first_only) break;
    hit = search_in.find(needle, copied);
  }
  result.append(text, copied, std::string::npos);
  text.swap(result);
}

}  // namespace formatting
