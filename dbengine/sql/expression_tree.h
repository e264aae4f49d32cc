// Whole-tree operations on expression trees that the parser and the verifier rely on: freeing,
// deep copying, the rightmost node of an operator expression, and the aggregate words.
// All of them walk the tree with an explicit stack, so tree depth is bounded by memory only.
#pragma once

#include <memory>
#include <string_view>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// Frees the tree (operands and argument entries first) and leaves the variable null; nothing
// for a null variable.
void FreeExpressionTree(std::unique_ptr<TExpToken>& node);

// A deep copy: every node copied with TExpToken::Assign, null argument entries kept null at
// their index. Null for null.
std::unique_ptr<TExpToken> CopyExpressionTree(const TExpToken* node);

// The nodes of the tree (operands and non-null argument entries); 0 for null.
std::int64_t CountExpressionNodes(const TExpToken* node);

// Gives every node of the copy the line and column of its counterpart in the source, which must
// have the same shape (a copy made by CopyExpressionTree, which carries no positions).
void CopyTreePositions(const TExpToken& source, TExpToken& copy);

// The node at which a message about an operator expression is placed: through unary operands
// and both sides of binary and compare operators, the leaf with the greatest position (line,
// then column), the later one on a tie. Any other kind is itself; null for null.
TExpToken* RightmostToken(TExpToken* node);

// SUM 21, RUNSUM 22, AVG 26, STDDEV 27, MIN 24, MAX 25, COUNT 23, LIST 109, ignoring case;
// 0 for any other name.
TExpCode AggregateFunctionCode(std::string_view name);

}  // namespace dbe
