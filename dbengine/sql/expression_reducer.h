// Constant folding: the copy of a verified tree that filters and SQL conditions evaluate. Every
// column-free part becomes a constant of the type it is compared with, and text comparisons with
// a trailing wildcard become partial comparisons that an index can answer.
#pragma once

#include <memory>
#include <string_view>

#include "dbengine/sql/expression_evaluator.h"

namespace dbe {

// A new constant holding the expression's value (evaluated without a record) converted to the
// reference's type, subtype, size and scale; ValueConverted is set when the value had to be
// saturated at that type's range. Texts and values already of the reference's type stay as
// they are.
std::unique_ptr<TExpToken> EvaluateToConstant(const TExpToken& reference, TExpToken& expression,
                                              const TEvaluationContext& context);

// A reduced copy of the tree (the input keeps its shape; its nodes' values change where parts
// are evaluated). case_option makes text comparisons with constants case-insensitive;
// no_partial_option keeps trailing "*" as literal text. Null for a null tree and for a compare
// operator or a node of an unknown kind.
std::unique_ptr<TExpToken> ReduceExpression(TExpToken* node, const TEvaluationContext& context,
                                            bool case_option, bool no_partial_option);

// Literal text (wildcards in it only escaped or doubled) followed by a final wildcard, or only
// wildcards. escape '\0' means none.
bool IsTrailingWildcardPattern(std::string_view pattern, std::string_view wildcard, char escape);

}  // namespace dbe
