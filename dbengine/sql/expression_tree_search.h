// Searches, comparison and small edits of expression trees for the reducer, SQL preparation and
// the cursor's filter optimizer. All of them walk with an explicit stack, so a chain of operators
// of any length needs no recursion.
#pragma once

#include <functional>
#include <memory>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// Tree tests. Each descends into unary operands, both sides of binary and compare operators and
// the arguments of list predicates and functions, except as noted; null gives false.
bool ReferencesColumn(const TExpToken* node);
// Not into the arguments of aggregate calls.
bool ReferencesColumnOutsideAggregates(const TExpToken* node);
// Any node for which the test holds.
bool ContainsNodeWhere(const TExpToken* node,
                       const std::function<bool(const TExpToken&)>& test);
bool ContainsConstant(const TExpToken* node);
bool ContainsTextSearch(const TExpToken* node);
// A unary NOT; any other unary operator ends its branch with false.
bool ContainsNotOperator(const TExpToken* node);
// Not into compare operators (kind 3) nor into the arguments of an aggregate (it is the match).
bool ContainsAggregate(const TExpToken* node);

// Both null, or the same shape with every pair of nodes the same by TExpToken::IsSame.
bool SameExpressionTree(const TExpToken* a, const TExpToken* b);

// The first column met: the left side before the right, arguments in order; null when none.
TExpToken* FindFirstColumn(TExpToken* node);

// Makes the tree "tree AND condition" (a boolean node with the text "AND"), or the condition
// itself when the tree is empty.
void AddConjunct(std::unique_ptr<TExpToken>& tree, std::unique_ptr<TExpToken> condition);

// > and < trade places, as do >= and <=; other codes stay.
void MirrorComparisonOperator(TExpToken& node);
void SwapOperands(TExpToken& node);
// a < b becomes b > a.
void ReverseComparison(TExpToken& node);
// Puts b in the operand slot of a's parent that held a, then a in the slot of b's parent that
// now holds b. Parent links stay as they were (the filter optimizer's contract). Both nodes need
// parents; for two operands of one parent only a right a and a left b are exchanged.
void ExchangeTokens(TExpToken& a, TExpToken& b);

}  // namespace dbe
