#include "dbengine/filters/filter_operand_order.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "dbengine/core/values/field_data_type.h"
#include "dbengine/sql/exp_token_codes.h"

namespace dbe {
namespace {

bool IsChain(const TExpToken& node, TExpCode code) {
  return node.Kind == kKindBinary && node.Code == code && node.Left && node.Right;
}

// Columns, constants, comparisons, NOT, AND, OR, LIKE, IN and BETWEEN over lists, LOWER and
// UPPER: evaluating them reads values and never raises.
bool CannotRaise(const TExpToken& node) {
  bool own = false;
  switch (node.Kind) {
    case kKindColumn:
    case kKindConstant: own = !node.Left && !node.Right && node.Arguments.empty(); break;
    case kKindUnary: own = node.Code == kCodeNot; break;
    case kKindBinary:
    case kKindCompare:
      own = node.Code == kCodeAnd || node.Code == kCodeOr ||
            (node.Code >= kCodeEqual && node.Code <= kCodeLessEqual);
      break;
    case kKindList:
      own = node.Code == kCodeLike || node.Code == kCodeNotLike || node.Code == kCodeInList ||
            node.Code == kCodeNotInList || node.Code == kCodeBetween ||
            node.Code == kCodeNotBetween;
      break;
    case kKindFunction: own = node.Code == kCodeLower || node.Code == kCodeUpper; break;
    default: break;
  }
  if (!own) return false;
  for (const TExpToken* child : {node.Left.get(), node.Right.get()}) {
    if (child != nullptr && !CannotRaise(*child)) return false;
  }
  return std::ranges::all_of(node.Arguments, [](const std::unique_ptr<TExpToken>& argument) {
    return argument == nullptr || CannotRaise(*argument);
  });
}

bool ReadsBlob(const TExpToken& node) {
  if (node.Kind == kKindColumn && node.DataType == kDataTypeBlob) return true;
  for (const TExpToken* child : {node.Left.get(), node.Right.get()}) {
    if (child != nullptr && ReadsBlob(*child)) return true;
  }
  return std::ranges::any_of(node.Arguments, [](const std::unique_ptr<TExpToken>& argument) {
    return argument != nullptr && ReadsBlob(*argument);
  });
}

// The operands of the chain of one operator under node, left to right, moved out of it; the
// chain's inner operator nodes are kept in links, lowest first.
void TakeChain(TExpToken& node, TExpCode code, std::vector<std::unique_ptr<TExpToken>>& operands,
               std::vector<std::unique_ptr<TExpToken>>& links) {
  for (std::unique_ptr<TExpToken>* side : {&node.Left, &node.Right}) {
    if (IsChain(**side, code)) {
      std::unique_ptr<TExpToken> link = std::move(*side);
      TakeChain(*link, code, operands, links);
      links.push_back(std::move(link));
    } else {
      operands.push_back(std::move(*side));
    }
  }
}

// Requires: the chain cannot raise.
void OrderChain(TExpToken& node) {
  const TExpCode code = node.Code;
  std::vector<std::unique_ptr<TExpToken>> operands;
  std::vector<std::unique_ptr<TExpToken>> links;
  TakeChain(node, code, operands, links);
  // The iterator form: clang 14 cannot build the range form's result over libstdc++ 12.
  std::stable_partition(operands.begin(), operands.end(),
                        [](const std::unique_ptr<TExpToken>& operand) {
                          return !ReadsBlob(*operand);
                        });
  // Rebuilt left-deep, as the parser builds a chain: ((a op b) op c) ...
  std::unique_ptr<TExpToken> built = std::move(operands.front());
  for (std::size_t i = 1; i + 1 < operands.size(); ++i) {
    std::unique_ptr<TExpToken> link = std::move(links[i - 1]);
    link->Left = std::move(built);
    link->Right = std::move(operands[i]);
    built = std::move(link);
  }
  node.Left = std::move(built);
  node.Right = std::move(operands.back());
}

// The operands of the chain of one operator under node, each ordered within.
void OrderChainOperands(TExpToken& node, TExpCode code) {
  for (TExpToken* side : {node.Left.get(), node.Right.get()}) {
    if (IsChain(*side, code)) {
      OrderChainOperands(*side, code);
    } else {
      OrderCheapOperandsFirst(*side);
    }
  }
}

}  // namespace

void OrderCheapOperandsFirst(TExpToken& tree) {
  for (const TExpCode code : {kCodeOr, kCodeAnd}) {
    if (IsChain(tree, code) && CannotRaise(tree)) {
      OrderChain(tree);
      // Each part of the chain is in order with it now: ordering every link again, as a plain
      // walk down would, costs a pass over the rest of the chain per link.
      OrderChainOperands(tree, code);
      return;
    }
  }
  for (TExpToken* child : {tree.Left.get(), tree.Right.get()}) {
    if (child != nullptr) OrderCheapOperandsFirst(*child);
  }
  for (const std::unique_ptr<TExpToken>& argument : tree.Arguments) {
    if (argument != nullptr) OrderCheapOperandsFirst(*argument);
  }
}

}  // namespace dbe
