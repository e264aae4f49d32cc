/*
 * The walks over expression trees here use a local vector of raw pointers as their stack, while
 * the unique_ptr links inside the nodes keep ownership. CopyExpressionTree and CopyTreePositions
 * work as a pair: the first builds the nodes, the second then walks source and copy in step to
 * bring over line and column. RightmostToken uses those positions to choose one leaf of an
 * operator expression. AggregateFunctionCode stands apart and only looks up a word.
 */
#include "dbengine/sql/expression_tree.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "dbengine/core/base/locale_text.h"

namespace dbe {

void FreeExpressionTree(std::unique_ptr<TExpToken>& node) { node.reset(); }

// Each copy is created empty and linked to its parent at once, then filled when its pair is
// popped. The raw pointer on the stack stays valid because moving a unique_ptr does not move the
// node.
std::unique_ptr<TExpToken> CopyExpressionTree(const TExpToken* node) {
  if (node == nullptr) return nullptr;
  auto root = std::make_unique<TExpToken>();
  // Each entry: a source node and the copy whose operands and arguments are still to fill.
  std::vector<std::pair<const TExpToken*, TExpToken*>> pending{{node, root.get()}};
  while (!pending.empty()) {
    auto [source, copy] = pending.back();
    pending.pop_back();
    // Assign runs before the links are set, so the lines below decide what Left, Right and
    // Arguments hold.
    copy->Assign(*source);
    auto copy_child = [&pending](const TExpToken* child) -> std::unique_ptr<TExpToken> {
      if (child == nullptr) return nullptr;
      auto child_copy = std::make_unique<TExpToken>();
      pending.emplace_back(child, child_copy.get());
      return child_copy;
    };
    copy->Left = copy_child(source->Left.get());
    copy->Right = copy_child(source->Right.get());
    copy->Arguments.resize(source->Arguments.size());
    for (std::size_t i = 0; i < source->Arguments.size(); ++i) {
      copy->Arguments[i] = copy_child(source->Arguments[i].get());
    }
  }
  return root;
}

std::int64_t CountExpressionNodes(const TExpToken* node) {
  std::int64_t count = 0;
  std::vector<const TExpToken*> pending;
  if (node != nullptr) pending.push_back(node);
  while (!pending.empty()) {
    const TExpToken* current = pending.back();
    pending.pop_back();
    ++count;
    if (current->Left) pending.push_back(current->Left.get());
    if (current->Right) pending.push_back(current->Right.get());
    for (const std::unique_ptr<TExpToken>& argument : current->Arguments) {
      if (argument) pending.push_back(argument.get());
    }
  }
  return count;
}

namespace {

bool IsOperatorKind(TExpKind kind) {
  return kind == kKindUnary || kind == kKindBinary || kind == kKindCompare;
}

bool PositionAtOrAfter(const TExpToken& a, const TExpToken& b) {
  return a.Line > b.Line || (a.Line == b.Line && a.Column >= b.Column);
}

}  // namespace

void CopyTreePositions(const TExpToken& source, TExpToken& copy) {
  std::vector<std::pair<const TExpToken*, TExpToken*>> pending{{&source, &copy}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    to->Line = from->Line;
    to->Column = from->Column;
    if (from->Left && to->Left) pending.emplace_back(from->Left.get(), to->Left.get());
    if (from->Right && to->Right) pending.emplace_back(from->Right.get(), to->Right.get());
    const std::size_t count = std::min(from->Arguments.size(), to->Arguments.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (from->Arguments[i] && to->Arguments[i]) {
        pending.emplace_back(from->Arguments[i].get(), to->Arguments[i].get());
      }
    }
  }
}

TExpToken* RightmostToken(TExpToken* node) {
  if (node == nullptr) return nullptr;
  // Leaves are met left to right; keeping the last of the greatest position is the same as
  // preferring the right side's result on a tie at every level.
  TExpToken* best = nullptr;
  std::vector<TExpToken*> pending{node};
  while (!pending.empty()) {
    TExpToken* current = pending.back();
    pending.pop_back();
    // An operator without operands to follow counts as a leaf, so a non-null tree gives a non-null
    // result. Functions and lists are leaves too; their arguments are not looked at.
    const bool descends = IsOperatorKind(current->Kind) &&
                          (current->Left != nullptr ||
                           (current->Kind != kKindUnary && current->Right != nullptr));
    if (!descends) {
      if (best == nullptr || PositionAtOrAfter(*current, *best)) best = current;
      continue;
    }
    // Right goes on first so that left is popped first, the order the tie rule depends on.
    if (current->Kind != kKindUnary && current->Right) pending.push_back(current->Right.get());
    if (current->Left) pending.push_back(current->Left.get());
  }
  return best;
}

TExpCode AggregateFunctionCode(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, TExpCode>, 8> kAggregates{{
      {"SUM", kCodeSum},
      {"RUNSUM", kCodeRunSum},
      {"AVG", kCodeAvg},
      {"STDDEV", kCodeStdDev},
      {"MIN", kCodeMin},
      {"MAX", kCodeMax},
      {"COUNT", kCodeCount},
      {"LIST", kCodeList},
  }};
  for (const auto& [word, code] : kAggregates) {
    if (CompareIgnoreCase(word, name) == 0) return code;
  }
  return kCodeNone;
}

}  // namespace dbe
