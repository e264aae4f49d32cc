/*
 * Answers questions about expression trees and makes small edits to them. The yes/no queries on a
 * single tree share one walk: each fills a SearchRules, Search visits the nodes, and StepAt says
 * whether to report a hit, leave the branch or go deeper. Those queries therefore differ only in
 * what they match and which branches they skip. SameExpressionTree and FindFirstColumn have walks
 * of their own, and the functions after them build an AND chain, turn comparisons round or swap
 * operands through the owning links.
 */
#include "dbengine/sql/expression_tree_search.h"

#include <functional>
#include <utility>
#include <vector>

namespace dbe {
namespace {

// SUM to STDDEV are the consecutive codes 21 to 27; LIST is 109 and needs its own test.
bool IsAggregateCall(const TExpToken& node) {
  return node.Kind == kKindFunction &&
         ((node.Code >= kCodeSum && node.Code <= kCodeStdDev) || node.Code == kCodeList);
}

// What a search does at a node.
enum class Step : std::uint8_t { kFound, kStop, kDescend };

struct SearchRules {
  // Must stay the first member, since callers such as ReferencesColumn set it by position.
  std::function<bool(const TExpToken&)> matches;
  bool descend_into_aggregates = true;
  bool descend_into_compare = true;
  // Unary operators that do not match end their branch.
  bool stop_at_other_unary = false;
};

Step StepAt(const TExpToken& node, const SearchRules& rules) {
  // The match is tested before any stop rule, so a node whose branch would be skipped can still be
  // the hit itself.
  if (rules.matches(node)) return Step::kFound;
  switch (node.Kind) {
    case kKindUnary: return rules.stop_at_other_unary ? Step::kStop : Step::kDescend;
    case kKindCompare: return rules.descend_into_compare ? Step::kDescend : Step::kStop;
    case kKindBinary:
    case kKindList: return Step::kDescend;
    case kKindFunction:
      return IsAggregateCall(node) && !rules.descend_into_aggregates ? Step::kStop
                                                                     : Step::kDescend;
    default: return Step::kStop;
  }
}

bool Search(const TExpToken* root, const SearchRules& rules) {
  std::vector<const TExpToken*> pending;
  if (root != nullptr) pending.push_back(root);
  while (!pending.empty()) {
    const TExpToken* node = pending.back();
    pending.pop_back();
    const Step step = StepAt(*node, rules);
    if (step == Step::kFound) return true;
    if (step == Step::kStop) continue;
    if (node->Kind == kKindUnary || node->Kind == kKindBinary || node->Kind == kKindCompare) {
      // The right side first: AND and OR chains are built left-deep, so a chain's last
      // condition answers at once instead of after a walk down the rest of the chain.
      if (node->Left) pending.push_back(node->Left.get());
      if (node->Kind != kKindUnary && node->Right) pending.push_back(node->Right.get());
    } else {
      for (auto it = node->Arguments.rbegin(); it != node->Arguments.rend(); ++it) {
        if (*it) pending.push_back(it->get());
      }
    }
  }
  return false;
}

bool IsColumn(const TExpToken& node) { return node.Kind == kKindColumn; }
bool IsConstant(const TExpToken& node) { return node.Kind == kKindConstant; }
bool IsTextSearch(const TExpToken& node) { return IsTextSearchCall(&node); }
bool IsNot(const TExpToken& node) { return node.Kind == kKindUnary && node.Code == kCodeNot; }

}  // namespace

bool ReferencesColumn(const TExpToken* node) { return Search(node, {&IsColumn}); }

// SUM(x) + 1 gives false, while SUM(x) + y gives true through y.
bool ReferencesColumnOutsideAggregates(const TExpToken* node) {
  return Search(node, {.matches = &IsColumn, .descend_into_aggregates = false});
}

bool ContainsNodeWhere(const TExpToken* node,
                       const std::function<bool(const TExpToken&)>& test) {
  return Search(node, {test});
}

bool ContainsConstant(const TExpToken* node) { return Search(node, {&IsConstant}); }

bool ContainsTextSearch(const TExpToken* node) { return Search(node, {&IsTextSearch}); }

// A NOT under AND is found, but one below a different unary operator is not, since that operator
// ends its branch.
bool ContainsNotOperator(const TExpToken* node) {
  return Search(node, {.matches = &IsNot, .stop_at_other_unary = true});
}

// Comparisons end their branch: SUM(x) + 1 gives true, SUM(x) > 5 gives false.
bool ContainsAggregate(const TExpToken* node) {
  return Search(node, {.matches = &IsAggregateCall, .descend_into_compare = false});
}

bool SameExpressionTree(const TExpToken* a, const TExpToken* b) {
  std::vector<std::pair<const TExpToken*, const TExpToken*>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x == nullptr || y == nullptr) {
      if (x != y) return false;
      continue;
    }
    // Comparing the counts first keeps the index into y's arguments in range below.
    if (x->ArgumentCount() != y->ArgumentCount() || !x->IsSame(*y)) return false;
    pending.emplace_back(x->Left.get(), y->Left.get());
    pending.emplace_back(x->Right.get(), y->Right.get());
    for (std::size_t i = 0; i < x->Arguments.size(); ++i) {
      pending.emplace_back(x->Arguments[i].get(), y->Arguments[i].get());
    }
  }
  return true;
}

// Visits left before right, unlike Search, and the order matters because the result is the node
// itself: for a > b it returns a. Aggregate calls are entered as well.
TExpToken* FindFirstColumn(TExpToken* node) {
  std::vector<TExpToken*> pending;
  if (node != nullptr) pending.push_back(node);
  while (!pending.empty()) {
    TExpToken* current = pending.back();
    pending.pop_back();
    switch (current->Kind) {
      case kKindColumn: return current;
      case kKindUnary:
        if (current->Left) pending.push_back(current->Left.get());
        break;
      case kKindBinary:
      case kKindCompare:
        if (current->Right) pending.push_back(current->Right.get());
        if (current->Left) pending.push_back(current->Left.get());
        break;
      case kKindList:
      case kKindFunction:
        for (auto it = current->Arguments.rbegin(); it != current->Arguments.rend(); ++it) {
          if (*it) pending.push_back(it->get());
        }
        break;
      default: break;
    }
  }
  return nullptr;
}

// Takes ownership of both trees. Adding a, b and c in turn gives (a AND b) AND c, the left-deep
// shape that Search's visiting order suits.
void AddConjunct(std::unique_ptr<TExpToken>& tree, std::unique_ptr<TExpToken> condition) {
  if (!tree) {
    tree = std::move(condition);
    return;
  }
  auto conjunction = std::make_unique<TExpToken>();
  conjunction->Text = "AND";
  conjunction->Kind = kKindBinary;
  conjunction->Code = kCodeAnd;
  conjunction->DataType = kDataTypeBoolean;
  conjunction->SetDataSize(2);
  conjunction->Left = std::move(tree);
  conjunction->Right = std::move(condition);
  tree = std::move(conjunction);
}

// Gives the code that fits once the operands trade places. Other codes stay as they are; equality,
// for one, reads the same both ways.
void MirrorComparisonOperator(TExpToken& node) {
  switch (node.Code) {
    case kCodeGreater: node.Code = kCodeLess; break;
    case kCodeLess: node.Code = kCodeGreater; break;
    case kCodeGreaterEqual: node.Code = kCodeLessEqual; break;
    case kCodeLessEqual: node.Code = kCodeGreaterEqual; break;
    default: break;
  }
}

void SwapOperands(TExpToken& node) { std::swap(node.Left, node.Right); }

// Both steps are needed to keep the meaning: 5 < a becomes a > 5. Either one alone would give a
// different condition.
void ReverseComparison(TExpToken& node) {
  MirrorComparisonOperator(node);
  SwapOperands(node);
}

// Swaps two subtrees in place if both are Left or Right operands of their parents; an argument
// entry has no slot here, so nothing happens for it. Neither node may lie inside the other, as the
// swap would then cut the outer one loose in a cycle.
void ExchangeTokens(TExpToken& a, TExpToken& b) {
  if (a.Parent == nullptr || b.Parent == nullptr) return;
  const auto slot_of = [](TExpToken& node) -> std::unique_ptr<TExpToken>* {
    TExpToken& parent = *node.Parent;
    if (parent.Left.get() == &node) return &parent.Left;
    if (parent.Right.get() == &node) return &parent.Right;
    return nullptr;
  };
  std::unique_ptr<TExpToken>* a_slot = slot_of(a);
  std::unique_ptr<TExpToken>* b_slot = slot_of(b);
  if (a_slot == nullptr || b_slot == nullptr || a_slot == b_slot) return;
  // Within one parent the two puts cancel out unless a is the right operand: the second put
  // finds b in the left slot first.
  if (a.Parent == b.Parent && a_slot == &a.Parent->Left) return;
  // Ownership moves with the nodes, so swapping the two slots is both puts at once.
  std::swap(*a_slot, *b_slot);
}

}  // namespace dbe
