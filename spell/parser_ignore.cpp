/*
 * Recognises words and stretches of text that a spelling check passes over. InlineIgnore and
 * PreCheckIgnore move the shared parser forward, and the caller goes on from where they leave it.
 * The IgnoreWord rules judge the cut word alone, except the quoted-line rule, which reads the
 * parser's current line. MatchParserText gives the HTML rule its lookahead, undoing its steps on a
 * mismatch.
 */
#include "parser_ignore.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ansi_text.h"

namespace spell {
namespace {

bool BeginsWithWww(const std::string& word) { return AnsiLower(word).starts_with("www."); }

bool IsAddressScheme(const std::string& word) {
  constexpr std::array<std::string_view, 9> kSchemes = {
      "http", "ftp", "news", "mailto", "nntp", "file", "https", "telnet", "wais"};
  const std::string lower = AnsiLower(word);
  return std::find(kSchemes.begin(), kSchemes.end(), lower) != kSchemes.end();
}

bool EndsAddress(char c) {
  return std::string_view("\r\n\t \"()[]{},<>'").find(c) != std::string_view::npos;
}

}  // namespace

bool MatchParserText(const std::string& text, TControlParser& parser) {
  if (text.empty() || parser.GetChar() != text[0]) return false;
  // The last character is matched without a step, so the parser stays on it; a failing level below
  // undoes only its own MoveNext.
  if (text.size() == 1) return true;
  if (!parser.MoveNext()) return false;
  if (MatchParserText(text.substr(1), parser)) return true;
  parser.MovePrevious();
  return false;
}

bool TURLIgnore::PreCheckIgnore(const std::string& word, TControlParser& parser) {
  const char c = parser.GetChar();
  // The parser stands on the character after the word: before ':' the word must be a scheme such
  // as "http", while before '@' any word will do.
  const bool address = (c == ':' && IsAddressScheme(word)) || c == '@' ||
                       ((c == '\\' || c == '/') && BeginsWithWww(word));
  if (!address) return false;
  while (!EndsAddress(parser.GetChar()) && parser.MoveNext()) {
  }
  return true;
}

bool TURLIgnore::IgnoreWord(const std::string& word, TControlParser*) { return BeginsWithWww(word); }

bool TUppercaseWordIgnore::IgnoreWord(const std::string& word, TControlParser*) {
  return word == AnsiUpper(word);
}

bool TNumbersIgnore::IgnoreWord(const std::string& word, TControlParser*) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool THTMLIgnore::InlineIgnore(char c, TControlParser& parser) {
  if (c != '<') return false;
  if (!parser.MoveNext()) return true;  // a lone "<" at the end
  const bool comment = MatchParserText("!--", parser);
  const char first = parser.GetChar();
  const bool script = !comment && (first == '%' || first == '?');
  bool previous_was_first = false;
  for (;;) {
    if (comment) {
      // The opener's last '-' is tested too, so "<!--->" closes at once.
      if (MatchParserText("-->", parser)) return true;
    } else if (parser.GetChar() == '>' && (!script || previous_was_first)) {
      return true;
    }
    // In "<% a > b %>" the first '>' follows a space and is passed over; the one after '%' closes
    // the block.
    previous_was_first = parser.GetChar() == first;
    if (!parser.MoveNext()) return true;  // the tag runs to the end of the text
  }
}

bool THTMLIgnore::IgnoreWord(const std::string& word, TControlParser*) {
  return !word.empty() && word[0] == '&';
}

bool TQuotedLineIgnore::IgnoreLine(const std::string& line) {
  return !line.empty() && quote_chars_.find(line[0]) != std::string::npos;
}

bool TQuotedLineIgnore::IgnoreWord(const std::string&, TControlParser* parser) {
  return parser != nullptr && IgnoreLine(parser->GetLineText());
}

bool TAbbreviationsIgnore::IgnoreWord(const std::string& word, TControlParser*) {
  if (word.find('.') == std::string::npos) return false;
  std::string rest = word;
  while (rest.size() >= 3 && rest[1] == '.') rest.erase(0, 2);
  // "e.g." shrinks to "g." and passes; "etc." keeps its four characters, because its second is not
  // a period.
  return rest.size() <= 2;
}

}  // namespace spell
