/*
 * Supplies the defaults for an owner that parses no statements: names resolve to engine functions,
 * markers go unrecorded, no nested query is made, and a nested SELECT raises logic_error.
 */
#include <stdexcept>

#include "dbengine/sql/engine_functions.h"
#include "dbengine/sql/expression_parser.h"

namespace dbe {

const TCustomFunctionInfo* TExpressionParserOwner::FindFunctionName(std::string_view name) const {
  return FindEngineFunction(name);
}

void TExpressionParserOwner::AddParameter(TExpToken&) {}

void* TExpressionParserOwner::CreateNestedQuery(void*) { return nullptr; }

std::string TExpressionParserOwner::ParseNestedSelect(TExpressionParser&) {
  throw std::logic_error("this parser owner parses no SELECT statements");
}

}  // namespace dbe
