// Small token tests and readers the statement grammars share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "dbengine/sql/expression_parser.h"

namespace dbe {

// An identifier, a name in square brackets or a name in double quotes.
inline bool IsNameToken(const TExpressionParser& parser) {
  return parser.TokenIs(kTokenIdentifier) || parser.TokenIs(kTokenBracketName) ||
         parser.TokenIs(kTokenQuotedName);
}

inline bool IsAnyKeyword(const TExpressionParser& parser,
                         std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (parser.IsKeyword(word)) return true;
  }
  return false;
}

// Reads past the keyword when it is there.
inline bool SkipKeyword(TExpressionParser& parser, std::string_view word) {
  if (!parser.IsKeyword(word)) return false;
  parser.NextToken();
  return true;
}

// The keyword must be there; reads past it.
inline void RequireKeyword(TExpressionParser& parser, std::string_view word) {
  parser.ExpectKeyword(word);
  parser.NextToken();
}

// Points the parser at a nested query while it is parsed; the outer query comes back on every
// path out of the scope.
class TParserQueryScope {
 public:
  TParserQueryScope(TExpressionParser& parser, void* nested)
      : parser_(parser), outer_(parser.Query) {
    parser_.Query = nested;
  }
  ~TParserQueryScope() { parser_.Query = outer_; }
  TParserQueryScope(const TParserQueryScope&) = delete;
  TParserQueryScope& operator=(const TParserQueryScope&) = delete;

 private:
  TExpressionParser& parser_;
  void* outer_;
};

// A whole-number token in the 32-bit range, read past; the expected-item error for "Integer"
// otherwise.
std::int32_t ReadIntegerToken(TExpressionParser& parser);

}  // namespace dbe
