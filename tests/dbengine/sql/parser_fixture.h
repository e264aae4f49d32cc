// Test helpers for the expression parser: an engine to raise errors through, a parser set up as
// a table cursor sets up its filter parser, and a compact text form of trees.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/sql/expression_parser.h"

namespace dbe::testing {

// Operators by code; list predicates and functions by their text and code; columns by
// qualifier and name; constants by text, NULL constants as NULL.
std::string TreeText(const TExpToken* node);

// The error a parse raised, or nullopt-like empty code when none.
struct ParseFailure {
  TErrorCode code = 0;
  std::string message;  // the parser's own text, without the code's frame
  std::string what;
  std::int32_t line = 0;
  std::int32_t column = 0;
};

class ParserTest : public ::testing::Test {
 protected:
  ParserTest() {
    parser_.ErrorCode = LEDRA_INVALIDFILTER;
    parser_.TableName = "Clips";
    parser_.SourceName = "filter expression";
  }

  // SetExpression, NextToken, ParseExpression, as a cursor does for its filter.
  std::unique_ptr<TExpToken> Parse(std::string_view text, TParseFlags flags = kAllowPredicates) {
    parser_.SetExpression(text, 1, 1);
    parser_.NextToken();
    return parser_.ParseExpression(flags);
  }

  ParseFailure ParseError(std::string_view text, TParseFlags flags = kAllowPredicates) {
    try {
      Parse(text, flags);
    } catch (const ELEDRAEngineError& error) {
      return Failure(error);
    }
    ADD_FAILURE() << "no error for: " << text;
    return {};
  }

  static ParseFailure Failure(const ELEDRAEngineError& error) {
    return {error.ErrorCode(), error.ErrorMessage(), error.what(), error.ErrorLine(),
            error.ErrorColumn()};
  }

  TEngineInstance engine_;
  TExpressionParser parser_;
};

}  // namespace dbe::testing
