// Test helpers for the expression verifier: a filter parser and verifier set up as a table
// cursor sets them up, bound to a field list the test fills.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "dbengine/sql/column_field_list.h"
#include "dbengine/sql/expression_verifier.h"
#include "parser_fixture.h"

namespace dbe::testing {

class VerifierTest : public ParserTest {
 protected:
  VerifierTest() {
    verifier_.ErrorCode = LEDRA_INVALIDFILTER;
    verifier_.TableName = "Clips";
    verifier_.SourceName = "filter expression";
    fields_.Install(verifier_);
  }

  // Parses and verifies as a filter does: with the boolean rewrite and NULL operands allowed.
  std::unique_ptr<TExpToken> Verified(std::string_view text, bool rewrite = true,
                                      TParseFlags flags = kAllowPredicates) {
    std::unique_ptr<TExpToken> tree = Parse(text, flags);
    EXPECT_EQ(parser_.TokenType(), kTokenEnd) << "text left after: " << text;
    verifier_.Verify(*tree, rewrite, true);
    return tree;
  }

  // The error that parsing or verifying raises; a failed expectation when there is none.
  ParseFailure VerifyError(std::string_view text, bool rewrite = true,
                           TParseFlags flags = kAllowPredicates) {
    try {
      Verified(text, rewrite, flags);
    } catch (const ELEDRAEngineError& error) {
      return Failure(error);
    }
    ADD_FAILURE() << "no error for: " << text;
    return {};
  }

  TColumnFieldList fields_;
  TExpressionVerifier verifier_;
};

}  // namespace dbe::testing
