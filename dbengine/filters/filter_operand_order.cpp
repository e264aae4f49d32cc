#include "dbengine/filters/filter_operand_order.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "dbengine/core/values/field_data_type.h"
#include "dbengine/sql/exp_token_codes.h"
#include "dbengine/sql/exp_token_walk.h"

namespace dbe {
namespace {

// Every walk here keeps its own stack: a filter may be a chain of a hundred thousand operands.

bool IsChain(const TExpToken& node, TExpCode code) {
  return node.Kind == kKindBinary && node.Code == code && node.Left && node.Right;
}

template <typename Visit>
void ForEachChild(const TExpToken& node, Visit visit) {
  if (node.Left) visit(node.Left.get());
  if (node.Right) visit(node.Right.get());
  for (const std::unique_ptr<TExpToken>& argument : node.Arguments) {
    if (argument) visit(argument.get());
  }
}

// Columns, constants, comparisons, NOT, AND, OR, LIKE, IN and BETWEEN over lists, LOWER and
// UPPER: evaluating the node itself reads values and never raises.
bool OwnEvaluationCannotRaise(const TExpToken& node) {
  switch (node.Kind) {
    case kKindColumn:
    case kKindConstant: return !node.Left && !node.Right && node.Arguments.empty();
    case kKindUnary: return node.Code == kCodeNot;
    case kKindBinary:
    case kKindCompare:
      return node.Code == kCodeAnd || node.Code == kCodeOr ||
             (node.Code >= kCodeEqual && node.Code <= kCodeLessEqual);
    case kKindList:
      return node.Code == kCodeLike || node.Code == kCodeNotLike || node.Code == kCodeInList ||
             node.Code == kCodeNotInList || node.Code == kCodeBetween ||
             node.Code == kCodeNotBetween;
    case kKindFunction: return node.Code == kCodeLower || node.Code == kCodeUpper;
    default: return false;
  }
}

// The nodes of a tree whose evaluation may raise somewhere below them, found in one pass. A
// filter that cannot raise anywhere leaves the set empty, allocating nothing for it.
class RaisingNodes {
 public:
  explicit RaisingNodes(const TExpToken& root) {
    VisitChildrenFirst(
        root, [](const TExpToken& node, auto add) { ForEachChild(node, add); },
        [this](const TExpToken& node) {
          bool raises = !OwnEvaluationCannotRaise(node);
          ForEachChild(node, [&](const TExpToken* child) { raises = raises || Contains(child); });
          if (raises) raising_.insert(&node);
        });
  }

  bool Contains(const TExpToken* node) const {
    return !raising_.empty() && raising_.count(node) != 0;
  }

 private:
  std::unordered_set<const TExpToken*> raising_;
};

bool ReadsBlob(const TExpToken& root) {
  std::vector<const TExpToken*> pending{&root};
  while (!pending.empty()) {
    const TExpToken& node = *pending.back();
    pending.pop_back();
    if (node.Kind == kKindColumn && node.DataType == kDataTypeBlob) return true;
    ForEachChild(node, [&pending](const TExpToken* child) { pending.push_back(child); });
  }
  return false;
}

// The operands of the chain of one operator under root, left to right, moved out of it; the
// chain's inner operator nodes are kept in links, lowest first.
void TakeChain(TExpToken& root, TExpCode code, std::vector<std::unique_ptr<TExpToken>>& operands,
               std::vector<std::unique_ptr<TExpToken>>& links) {
  struct Frame {
    TExpToken* node;
    std::unique_ptr<TExpToken> link;  // null for the root, which stays where it is
    int next_side;                    // 0 left, 1 right, 2 both taken
  };
  std::vector<Frame> frames;
  frames.push_back({&root, nullptr, 0});
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next_side == 2) {
      std::unique_ptr<TExpToken> link = std::move(frame.link);
      frames.pop_back();
      if (link) links.push_back(std::move(link));
      continue;
    }
    std::unique_ptr<TExpToken>& side = frame.next_side == 0 ? frame.node->Left : frame.node->Right;
    ++frame.next_side;
    if (IsChain(*side, code)) {
      std::unique_ptr<TExpToken> link = std::move(side);
      TExpToken* inner = link.get();
      frames.push_back({inner, std::move(link), 0});  // frame is not used past this point
    } else {
      operands.push_back(std::move(side));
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

// Adds the operands of the chain of one operator under node to pending.
void AddChainOperands(TExpToken& node, TExpCode code, std::vector<TExpToken*>& pending) {
  std::vector<TExpToken*> links{&node};
  while (!links.empty()) {
    TExpToken* link = links.back();
    links.pop_back();
    for (TExpToken* side : {link->Left.get(), link->Right.get()}) {
      (IsChain(*side, code) ? links : pending).push_back(side);
    }
  }
}

}  // namespace

void OrderCheapOperandsFirst(TExpToken& tree) {
  const RaisingNodes raising(tree);
  std::vector<TExpToken*> pending{&tree};
  while (!pending.empty()) {
    TExpToken& node = *pending.back();
    pending.pop_back();
    bool ordered = false;
    for (const TExpCode code : {kCodeOr, kCodeAnd}) {
      if (IsChain(node, code) && !raising.Contains(&node)) {
        OrderChain(node);
        // Each operand is ordered on its own from here: ordering every link again, as a plain
        // walk down would, costs a pass over the rest of the chain per link.
        AddChainOperands(node, code, pending);
        ordered = true;
        break;
      }
    }
    if (!ordered) ForEachChild(node, [&pending](TExpToken* child) { pending.push_back(child); });
  }
}

}  // namespace dbe
