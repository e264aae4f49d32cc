#include "dbengine/core/base/wildcard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dbe {
namespace {

enum class TokenKind : std::uint8_t { kLiteral, kEscaped, kAnyOne, kAnyRun };

struct Token {
  TokenKind kind;
  char c;
};

// The pattern's tokens: in place for the short patterns searches use, so that matching row
// after row allocates nothing; on the heap beyond that.
class TokenList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Token& operator[](std::size_t i) const { return Data()[i]; }
  void push_back(Token token) {
    if (size_ < inline_.size()) {
      inline_[size_] = token;
    } else {
      if (size_ == inline_.size()) heap_.assign(inline_.begin(), inline_.end());
      heap_.push_back(token);
    }
    ++size_;
  }
  // Keeps the first size tokens; a larger size keeps them all (the list never grows here, as
  // nothing would fill the new places).
  void truncate(std::size_t size) {
    size_ = std::min(size, size_);
    if (size_ <= inline_.size()) {
      heap_.clear();
    } else {
      heap_.resize(size_);
    }
  }

 private:
  const Token* Data() const { return size_ <= inline_.size() ? inline_.data() : heap_.data(); }

  std::array<Token, 64> inline_{};
  std::vector<Token> heap_;
  std::size_t size_ = 0;
};

// The pattern read left to right, as the matching rules consume it: an escape character with a
// character after it is one token.
TokenList Tokenize(std::string_view pattern, bool sql_style, char escape) {
  const char wildcard = sql_style ? '%' : '*';
  TokenList tokens;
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

// How a text character is compared with a pattern character: as they are, with ASCII letters
// of literals folded on both sides, or with the text character mapped first.
struct ExactChars {
  bool Literal(char token, char c) const { return token == c; }
  bool Escaped(char token, char c) const { return token == c; }
};

struct FoldedChars {
  bool Literal(char token, char c) const { return Fold(token) == Fold(c); }
  bool Escaped(char token, char c) const { return token == c; }
};

struct MappedChars {
  const TByteMap& map;
  bool Literal(char token, char c) const {
    return static_cast<unsigned char>(token) == map[static_cast<unsigned char>(c)];
  }
  bool Escaped(char token, char c) const { return Literal(token, c); }
};

template <typename Chars>
bool TokenMatches(const Token& token, char c, const Chars& chars) {
  switch (token.kind) {
    case TokenKind::kAnyOne: return true;
    case TokenKind::kEscaped: return chars.Escaped(token.c, c);
    case TokenKind::kLiteral: return chars.Literal(token.c, c);
    case TokenKind::kAnyRun: break;
  }
  return false;
}

// Plain glob matching of the whole text, "*" matching any run including the empty one.
// Greedy with one resume point: on a mismatch the last "*" takes one more character; an earlier
// "*" never needs to be revisited, so no path is tried twice.
template <typename Chars>
bool GlobMatch(std::string_view text, const TokenList& tokens, const Chars& chars) {
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = tokens.size();  // none yet
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < tokens.size() && tokens[p].kind == TokenKind::kAnyRun) {
      star = p++;
      star_text = t;
    } else if (p < tokens.size() && TokenMatches(tokens[p], text[t], chars)) {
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

// Whether the mapped text holds the literal. Candidates are found by the raw bytes that map to
// the literal's first byte (a letter's two cases), sixteen text bytes at a time where the
// processor allows, and only they are compared further.
bool ContainsMapped(std::string_view text, const TByteMap& map, std::string_view literal) {
  if (literal.empty()) return true;
  if (text.size() < literal.size()) return false;
  const std::span<const unsigned char> firsts =
      map.Preimages(static_cast<unsigned char>(literal.front()));
  if (firsts.empty()) return false;
  const MappedChars chars{map};
  const auto rest_matches = [&](std::size_t at) {
    for (std::size_t j = 1; j < literal.size(); ++j) {
      if (!chars.Literal(literal[j], text[at + j])) return false;
    }
    return true;
  };
  const std::size_t last = text.size() - literal.size();  // the last possible start
  std::size_t at = 0;
#if defined(__SSE2__)
  if (firsts.size() <= 2) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(firsts.front()));
    const __m128i second = _mm_set1_epi8(static_cast<char>(firsts.back()));
    for (; at + 16 <= last + 1; at += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(chunk, first), _mm_cmpeq_epi8(chunk, second))));
      while (hits != 0) {
        if (rest_matches(at + static_cast<std::size_t>(std::countr_zero(hits)))) return true;
        hits &= hits - 1;
      }
    }
  }
#endif
  for (; at <= last; ++at) {
    if (chars.Literal(literal.front(), text[at]) && rest_matches(at)) return true;
  }
  return false;
}

template <typename Chars>
bool MatchTokens(std::string_view text, std::string_view pattern, bool sql_style, char escape,
                 const Chars& chars) {
  TokenList tokens = Tokenize(pattern, sql_style, escape);
  std::size_t trailing_runs = 0;
  while (trailing_runs < tokens.size() &&
         tokens[tokens.size() - 1 - trailing_runs].kind == TokenKind::kAnyRun) {
    ++trailing_runs;
  }
  if (trailing_runs < 2) return GlobMatch(text, tokens, chars);
  // Every wildcard of a trailing run but the last may only be passed over while text remains
  // (an empty text matches only a lone wildcard), so the part before the run must match a
  // prefix shorter than the text: the text without its last character against part + "*".
  if (text.empty()) return false;
  tokens.truncate(tokens.size() - trailing_runs + 1);
  return GlobMatch(text.substr(0, text.size() - 1), tokens, chars);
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
  if (case_sensitive) return MatchTokens(text, pattern, sql_style, escape, ExactChars{});
  return MatchTokens(text, pattern, sql_style, escape, FoldedChars{});
}

bool MatchWildcardMapped(std::string_view text, const TByteMap& text_map, std::string_view pattern,
                         bool sql_style, char escape) {
  if (const std::string_view literal = EnclosedLiteral(pattern, sql_style, escape);
      !literal.empty()) {
    return ContainsMapped(text, text_map, literal);
  }
  return MatchTokens(text, pattern, sql_style, escape, MappedChars{text_map});
}

}  // namespace dbe
