#include "dbengine/core/base/wildcard.h"

#include <algorithm>
#include <vector>

namespace dbe {
namespace {

enum class TokenKind { kLiteral, kEscaped, kAnyOne, kAnyRun };

struct Token {
  TokenKind kind;
  char c;
};

// The pattern read left to right, as the matching rules consume it: an escape character with a
// character after it is one token.
std::vector<Token> Tokenize(std::string_view pattern, bool sql_style, char escape) {
  const char wildcard = sql_style ? '%' : '*';
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (escape != '\0' && c == escape && i + 1 < pattern.size()) {
      tokens.push_back({TokenKind::kEscaped, pattern[++i]});
    } else if (c == wildcard) {
      tokens.push_back({TokenKind::kAnyRun, c});
    } else if (sql_style && c == '_') {
      tokens.push_back({TokenKind::kAnyOne, c});
    } else {
      tokens.push_back({TokenKind::kLiteral, c});
    }
  }
  return tokens;
}

unsigned char Fold(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code;
}

bool TokenMatches(const Token& token, char c, bool case_sensitive) {
  switch (token.kind) {
    case TokenKind::kAnyOne: return true;
    case TokenKind::kEscaped: return token.c == c;
    case TokenKind::kLiteral: return case_sensitive ? token.c == c : Fold(token.c) == Fold(c);
    case TokenKind::kAnyRun: break;
  }
  return false;
}

// Plain glob matching of the whole text, "*" matching any run including the empty one.
// Greedy with one resume point: on a mismatch the last "*" takes one more character; an earlier
// "*" never needs to be revisited, so no path is tried twice.
bool GlobMatch(std::string_view text, const std::vector<Token>& tokens, bool case_sensitive) {
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = tokens.size();  // none yet
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < tokens.size() && tokens[p].kind == TokenKind::kAnyRun) {
      star = p++;
      star_text = t;
    } else if (p < tokens.size() && TokenMatches(tokens[p], text[t], case_sensitive)) {
      ++p;
      ++t;
    } else if (star != tokens.size()) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < tokens.size() && tokens[p].kind == TokenKind::kAnyRun) ++p;
  return p == tokens.size();
}

// The literal of a pattern that is one wildcard, plain characters and one wildcard ("%abc%",
// the usual search pattern); empty for any other shape.
std::string_view EnclosedLiteral(std::string_view pattern, bool sql_style, char escape) {
  const char wildcard = sql_style ? '%' : '*';
  if (pattern.size() < 3 || pattern.front() != wildcard || pattern.back() != wildcard) return {};
  // An escape character anywhere (even one that is the wildcard itself) changes the tokens.
  if (escape != '\0' && pattern.find(escape) != std::string_view::npos) return {};
  const std::string_view literal = pattern.substr(1, pattern.size() - 2);
  const bool plain = std::none_of(literal.begin(), literal.end(), [&](char c) {
    return c == wildcard || (sql_style && c == '_');
  });
  return plain ? literal : std::string_view{};
}

}  // namespace

bool MatchWildcard(std::string_view text, std::string_view pattern, bool sql_style,
                   bool case_sensitive, char escape) {
  // Searches for a word need no pattern machine: the text contains the literal or not.
  if (const std::string_view literal = EnclosedLiteral(pattern, sql_style, escape);
      !literal.empty()) {
    if (case_sensitive) return text.find(literal) != std::string_view::npos;
    return std::search(text.begin(), text.end(), literal.begin(), literal.end(),
                       [](char a, char b) { return Fold(a) == Fold(b); }) != text.end();
  }
  std::vector<Token> tokens = Tokenize(pattern, sql_style, escape);
  std::size_t trailing_runs = 0;
  while (trailing_runs < tokens.size() &&
         tokens[tokens.size() - 1 - trailing_runs].kind == TokenKind::kAnyRun) {
    ++trailing_runs;
  }
  if (trailing_runs < 2) return GlobMatch(text, tokens, case_sensitive);
  // Every wildcard of a trailing run but the last may only be passed over while text remains
  // (an empty text matches only a lone wildcard), so the part before the run must match a
  // prefix shorter than the text: the text without its last character against part + "*".
  if (text.empty()) return false;
  tokens.resize(tokens.size() - trailing_runs + 1);
  return GlobMatch(text.substr(0, text.size() - 1), tokens, case_sensitive);
}

}  // namespace dbe
