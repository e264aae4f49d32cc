// Fuzz target for the expression scanner, parser and verifier. Built with clang and
// -fsanitize=fuzzer, this file alone (with the libraries) is the fuzzer; in the test binary the
// GoogleTest expression_fuzz_test.cpp feeds it instead.
#include "expression_fuzz.h"

#include <string>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/sql/column_field_list.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/expression_verifier.h"

namespace dbe::testing {
namespace {

// A position must lie on a line of the text and at most one column past its end.
bool PositionInText(const std::string& text, std::int32_t line, std::int32_t column) {
  std::int32_t line_no = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      if (line_no == line) break;
      ++line_no;
      line_start = i + 1;
    }
  }
  if (line_no != line || column < 1) return false;
  return static_cast<std::size_t>(column) <= text.size() - line_start + 1;
}

class FuzzOwner : public TExpressionParserOwner {
 public:
  void* CreateNestedQuery(void*) override { return &nested_; }
  std::string ParseNestedSelect(TExpressionParser& parser) override {
    parser.MarkStatementStart();
    while (!parser.TokenIs(')') && !parser.TokenIs(kTokenEnd)) parser.NextToken();
    return parser.StatementText();
  }

 private:
  int nested_ = 0;
};

// A field of each kind the verifier tells apart, named as the seeds name their columns.
const TColumnFieldList& FuzzFields() {
  static const TColumnFieldList fields = [] {
    TColumnFieldList list;
    list.Add("a", classlib::ftInteger);
    list.Add("b", classlib::ftString, 20);
    list.Add("c", classlib::ftBoolean);
    list.Add("d", classlib::ftDate);
    list.Add("e", classlib::ftDateTime);
    list.Add("f", classlib::ftCurrency);
    list.Add("x", classlib::ftLargeint);
    list.Add("y", classlib::ftMemo);
    list.Add("s", classlib::ftFixedChar, 8);
    list.Add("Name", classlib::ftString, 40);
    list.Add("t", classlib::ftTime);
    list.Add("u", classlib::ftBlob);
    list.Add("q", classlib::ftBCD);
    return list;
  }();
  return fields;
}

}  // namespace

bool FuzzExpressionOnce(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return true;
  const auto flags = static_cast<TParseFlags>(data[0]);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string scanned = text.substr(0, text.find('\0'));
  FuzzOwner owner;
  TExpressionParser parser(&owner);
  parser.ErrorCode = LEDRA_SQLPARSE;
  parser.SourceName = "SQL statement";
  try {
    parser.SetExpression(text, 1, 1);
    while (parser.NextToken() != kTokenEnd) {
      if (parser.ScanPos() <= parser.TokenStart()) return false;  // no progress
    }
  } catch (const ELEDRAEngineError& error) {
    if (!PositionInText(scanned, error.ErrorLine(), error.ErrorColumn())) return false;
  }
  try {
    parser.SetExpression(text, 1, 1);
    parser.NextToken();
    std::unique_ptr<TExpToken> tree = parser.ParseExpression(flags);
    if (tree == nullptr) return false;
    std::unique_ptr<TExpToken> copy = CopyExpressionTree(tree.get());
    if (RightmostToken(tree.get()) == nullptr) return false;
    TExpressionVerifier verifier;
    verifier.ErrorCode = LEDRA_SQLPARSE;
    verifier.SourceName = "SQL statement";
    FuzzFields().Install(verifier);
    const bool rewrite = (data[0] & 0x40) != 0;
    const bool null_allowed = (data[0] & 0x80) != 0;
    verifier.Verify(*tree, rewrite, null_allowed);
    if (tree->Parent != nullptr) return false;
    // A verified tree verifies again unchanged.
    verifier.Verify(*tree, rewrite, null_allowed);
    FreeExpressionTree(tree);
  } catch (const ELEDRAEngineError& error) {
    if (error.ErrorCode() != LEDRA_SQLPARSE) return false;
    if (!PositionInText(scanned, error.ErrorLine(), error.ErrorColumn())) return false;
  }
  return true;
}

}  // namespace dbe::testing
