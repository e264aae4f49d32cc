/*
 * Rates each node of a filter tree by how far indexes can answer it, then puts the best condition
 * of an AND chain in front. The rating pass recurses through the tree and stores level, row
 * estimate and byte cost in the nodes themselves. Leaf conditions look for an index on their
 * column and have TIndexRange turn the constant into a key and count the matches, while AND, OR
 * and NOT combine what their operands stored. Reordering compares those stored labels, so it must
 * run after a rating pass made with the same estimate setting. It changes none of them, which
 * leaves enclosing nodes rated for the old order after a move.
 */
#include "dbengine/filters/filter_optimizer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/filters/index_range.h"
#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

bool IsConstant(const TExpToken* node) { return node != nullptr && node->Kind == kKindConstant; }

bool IsAnd(const TExpToken& node) { return node.Kind == kKindBinary && node.Code == kCodeAnd; }

// The kMaxIndexFields bound stops the scan even when the descriptor's FieldCount is larger, so the
// loop does not run on past the field numbers an index can have.
bool InTextIndex(const TDataCursor& cursor, std::int32_t field_number) {
  const TIndexFile& index_file = cursor.Table()->IndexFile();
  const TIndexDescriptor& text = index_file.GetIndexDescriptor(kTextIndexEntry);
  for (std::int32_t i = 0; i < text.FieldCount && i < kMaxIndexFields; ++i) {
    if (text.FieldNumbers[static_cast<std::size_t>(i)] == field_number) return true;
  }
  return false;
}

// Whether Y should be evaluated before the current best X of an AND chain.
bool BetterCondition(const TExpToken& x, const TExpToken& y, bool estimate) {
  // When costs differ, the cheaper Y wins unless it would put a record test ahead of an index
  // condition: with X optimized at cost 5000 and Y un-optimized at 2000, X stays. Equal costs fall
  // through to the levels below.
  if (estimate && x.CostEstimate != y.CostEstimate) {
    return y.CostEstimate < x.CostEstimate &&
           (y.OptimizeLevel != kUnOptimized || x.OptimizeLevel == kUnOptimized);
  }
  // Both tests demand a strictly higher level, so a tie keeps the earlier leaf and does not count
  // as a move.
  return (x.OptimizeLevel == kUnOptimized && y.OptimizeLevel != kUnOptimized) ||
         (x.OptimizeLevel == kPartiallyOptimized && y.OptimizeLevel == kOptimized);
}

// One leaf of an AND chain: the slot that holds it and the node that owns the slot.
struct TChainLeaf {
  // Kept because a swapped leaf gets a new parent, and its Parent pointer has to follow.
  TExpToken* owner;
  // Points at the owning pointer, not at the leaf, so two leaves can trade places without being
  // copied. It stays valid through a swap because the AND nodes holding the slots do not move.
  std::unique_ptr<TExpToken>* slot;
};

// The leaves of the AND chain under node, left to right.
std::vector<TChainLeaf> CollectAndLeaves(TExpToken& node) {
  // Takes both sides of node without checking its code, so node itself must be an AND.
  std::vector<TChainLeaf> leaves;
  // The right side is pushed first so that the left one is popped first. For (a AND b) AND c the
  // stack yields a, b, c. Using a stack instead of recursion keeps a long chain from growing the
  // call stack.
  std::vector<TChainLeaf> pending{{&node, &node.Right}, {&node, &node.Left}};
  while (!pending.empty()) {
    const TChainLeaf entry = pending.back();
    pending.pop_back();
    TExpToken* child = entry.slot->get();
    if (child == nullptr) continue;
    if (IsAnd(*child)) {
      pending.push_back({child, &child->Right});
      pending.push_back({child, &child->Left});
    } else {
      leaves.push_back(entry);
    }
  }
  return leaves;
}

// Whether UPPER or LOWER of a column may stand for the column, answered from the
// case-insensitive index, whose keys are the upper-cased values: only in a case-insensitive
// comparison (a case-sensitive one tells apart what the index holds as one key), and LOWER only
// where order does not matter, since lower case sorts the bytes between the two cases
// elsewhere.
bool CaseFunctionAllowed(const TExpToken* side, bool case_insensitive, bool ordered) {
  return case_insensitive && (!ordered || (side != nullptr && side->Code == kCodeUpper));
}

bool IsOrderedComparison(TExpCode code) { return code != kCodeEqual && code != kCodeNotEqual; }

}  // namespace

std::uint8_t CombineOptimizeLevels(std::uint8_t left, std::uint8_t right) {
  if (left == kOptimized && right == kOptimized) return kOptimized;
  if (left == kUnOptimized && right == kUnOptimized) return kUnOptimized;
  return kPartiallyOptimized;
}

// One un-optimized side is enough to spoil an OR: any record could satisfy that side, so all of
// them must be read whatever the other side's index says.
std::uint8_t CombineOrOptimizeLevels(std::uint8_t left, std::uint8_t right) {
  if (left == kOptimized && right == kOptimized) return kOptimized;
  if (left == kUnOptimized || right == kUnOptimized) return kUnOptimized;
  return kPartiallyOptimized;
}

// The result 0 can mean "no field" because FindIndexForField rejects field numbers below 1.
std::int32_t ConditionField(const TExpToken* side, bool case_function_allowed) {
  if (side == nullptr) return 0;
  if (side->Kind == kKindColumn) return static_cast<std::uint16_t>(side->FieldNo);
  if (case_function_allowed && IsCaseFunctionOfColumn(side)) {
    return static_cast<std::uint16_t>(side->GetArgument(0)->FieldNo);
  }
  return 0;
}

// Slot count and record size are taken once here and not refreshed, so an instance prices the
// table as it was at construction.
TFilterOptimizer::TFilterOptimizer(TDataCursor& cursor, bool estimate)
    : cursor_(cursor),
      estimate_(estimate),
      slot_count_(cursor.GetRecordSlotCount()),
      record_size_(cursor.Table()->DataFile().State().Header().RecordSize) {}

std::int64_t TFilterOptimizer::RecordCost(std::int64_t count) const {
  return count * record_size_;
}

// Works in 64 bits, since count times key size can exceed 32. For 100 keys of 20 bytes the base is
// 2000; a compressed index adds 30 percent for 2600, an uncompressed one 40 percent for 2800. The
// 50 rounds the surcharge to the nearest byte.
std::int64_t TFilterOptimizer::IndexCost(std::int32_t count, std::int32_t index_number) const {
  const std::int64_t bytes = std::int64_t{count} * cursor_.GetIndexDesc(index_number).KeySize;
  const bool compressed = cursor_.GetIndexDesc(index_number).Compression != kNoCompression;
  // Compressed keys cost less to read than whole ones, both more than the bare key bytes.
  return bytes + (bytes * (compressed ? 30 : 40) + 50) / 100;
}

std::uint8_t TFilterOptimizer::OptimizeFilterExpression(TExpToken& tree) {
  return Optimize(tree, 0);
}

std::uint8_t TFilterOptimizer::Optimize(TExpToken& node, int depth) {
  // Start from the price of a full scan: 1000 slots of 200 bytes cost 200000. A condition that
  // finds no usable index returns without touching these values, so they must be set before the
  // switch.
  node.RowEstimate = slot_count_;
  node.CostEstimate = RecordCost(slot_count_);
  node.ChainDepth = depth;
  std::uint8_t level = kUnOptimized;
  // A subtree without columns needs no record to be evaluated, hence the top level, but it keeps
  // the full-scan estimate. At kMaxDepth the node stays un-optimized and its operands are not
  // visited.
  if (!ReferencesColumn(&node)) {
    level = kOptimized;
  } else if (depth < kMaxDepth) {
    switch (node.Kind) {
      case kKindUnary:
        if (node.Left == nullptr) break;
        if (node.Code == kCodeNot) {
          const std::uint8_t operand = Optimize(*node.Left, depth + 1);
          // NOT is never rated fully optimized, even over an optimized operand, and the cost of
          // reading the estimated records is added to the operand's own cost.
          level = operand == kUnOptimized ? kUnOptimized : kPartiallyOptimized;
          if (level != kUnOptimized) {
            node.RowEstimate = node.Left->RowEstimate;
            node.CostEstimate = node.Left->CostEstimate + RecordCost(node.RowEstimate);
          }
        } else if (node.Code == kCodeMinusSign || node.Code == kCodePlusSign) {
          level = Optimize(*node.Left, depth + 1);
          node.RowEstimate = node.Left->RowEstimate;
          node.CostEstimate = node.Left->CostEstimate;
        }
        break;
      case kKindBinary:
        if (node.Left == nullptr || node.Right == nullptr) break;
        if (node.Code == kCodeAnd) {
          OptimizeAnd(node, depth);
          level = node.OptimizeLevel;
        } else if (node.Code == kCodeOr) {
          OptimizeOr(node, depth);
          level = node.OptimizeLevel;
        } else if (IsComparisonCode(node.Code)) {
          level = OptimizeComparison(node);
        }
        break;
      case kKindCompare: level = OptimizeCompare(node); break;
      case kKindList: level = OptimizeList(node); break;
      default: break;
    }
  }
  node.OptimizeLevel = level;
  return level;
}

std::uint8_t TFilterOptimizer::OptimizeComparison(TExpToken& node) {
  const TExpToken* left = node.Left.get();
  // Only a constant on the right is handled; with the constant on the left the condition is left
  // to record tests.
  if (!IsConstant(node.Right.get())) return kUnOptimized;
  if (IsTextSearchCall(left)) {
    const TExpToken* words = left->GetArgument(0);
    const std::int32_t field = ConditionField(left->GetArgument(1), false);
    // The text index can answer the search only if the words are constant and the searched column
    // is one of its fields.
    if (!IsConstant(words) || field == 0 || !InTextIndex(cursor_, field)) return kUnOptimized;
    if (estimate_) {
      node.RowEstimate =
          cursor_.EstimateTextSearchCount(static_cast<std::uint16_t>(field), NodeText(*words));
      node.CostEstimate = IndexCost(node.RowEstimate, kTextIndexEntry);
    }
    return kOptimized;
  }
  const bool case_function = IsCaseFunctionOfColumn(left);
  const std::int32_t field = ConditionField(
      left, CaseFunctionAllowed(left, node.CaseInsensitive != 0, IsOrderedComparison(node.Code)));
  if (field == 0) return kUnOptimized;
  const std::optional<std::int32_t> index =
      FindIndexForField(cursor_, field, case_function, false);
  if (!index) return kUnOptimized;
  TIndexRange range(cursor_, *index);
  TIndexRange::TKey key;
  bool is_null = false;
  // The key itself is not used here. The call checks that the constant converts to the field's
  // type; if it does not, no key range exists and the condition must be tested on records.
  if (!range.ValueKey(node.Right.get(), key, is_null)) return kUnOptimized;
  if (estimate_) {
    node.RowEstimate = range.CountCondition(node.Code, node.Right.get(), 0);
    node.CostEstimate = IndexCost(node.RowEstimate, *index);
  }
  return kOptimized;
}

std::uint8_t TFilterOptimizer::OptimizeCompare(TExpToken& node) {
  const TExpToken* left = node.Left.get();
  if (!IsConstant(node.Right.get())) return kUnOptimized;
  const bool case_function = IsCaseFunctionOfColumn(left);
  const std::int32_t field =
      ConditionField(left, CaseFunctionAllowed(left, node.CaseInsensitive != 0, false));
  if (field == 0) return kUnOptimized;
  const std::optional<std::int32_t> index =
      FindIndexForField(cursor_, field, node.CaseInsensitive != 0 || case_function, false);
  if (!index) return kUnOptimized;
  TIndexRange range(cursor_, *index);
  TIndexRange::TKey key;
  bool is_null = false;
  if (!range.ValueKey(node.Right.get(), key, is_null)) return kUnOptimized;
  // A <> on a partial length is answered by inverting the range of equal keys. It is therefore
  // rated only partially optimized and charged for reading the records on top of the index.
  const bool inverted = node.Code == kCodeNotEqual && node.PartialLength > 0;
  if (estimate_) {
    node.RowEstimate = range.CountCondition(node.Code, node.Right.get(), node.PartialLength);
    node.CostEstimate = IndexCost(node.RowEstimate, *index);
    if (inverted) node.CostEstimate += RecordCost(node.RowEstimate);
  }
  return inverted ? kPartiallyOptimized : kOptimized;
}

std::uint8_t TFilterOptimizer::OptimizeList(TExpToken& node) {
  const bool in_list = node.Code == kCodeInList || node.Code == kCodeNotInList;
  const bool between = node.Code == kCodeBetween || node.Code == kCodeNotBetween;
  if (!in_list && !between) return kUnOptimized;
  const TExpToken* column = node.GetArgument(0);
  const bool case_function = IsCaseFunctionOfColumn(column);
  const std::int32_t field =
      ConditionField(column, CaseFunctionAllowed(column, node.CaseInsensitive != 0, between));
  if (field == 0 || node.ArgumentCount() < 2) return kUnOptimized;
  // BETWEEN needs exactly the column and two bounds, as both are read by position further down.
  if (between && node.ArgumentCount() != 3) return kUnOptimized;
  const std::optional<std::int32_t> index =
      FindIndexForField(cursor_, field, case_function, false);
  if (!index) return kUnOptimized;
  TIndexRange range(cursor_, *index);
  // A single item that is not constant or does not convert drops the whole list to record tests;
  // the index is not used for just some of the items.
  for (std::int32_t i = 1; i < node.ArgumentCount(); ++i) {
    const TExpToken* item = node.GetArgument(i);
    TIndexRange::TKey key;
    bool is_null = false;
    if (!IsConstant(item) || !range.ValueKey(item, key, is_null)) return kUnOptimized;
  }
  if (estimate_) {
    // The sum is kept in 64 bits because a long list can pass the 32-bit limit; it is capped when
    // stored. A value listed twice is counted twice, so this is an estimate and not an exact
    // count.
    std::int64_t count = 0;
    if (in_list) {
      const TExpCode item_code = node.Code == kCodeInList ? kCodeEqual : kCodeNotEqual;
      for (std::int32_t i = 1; i < node.ArgumentCount(); ++i) {
        count += range.CountCondition(item_code, node.GetArgument(i), 0);
      }
    } else {
      // For BETWEEN the smaller half-open count is an upper bound of the intersection. If 700 keys
      // are at or above the low value and 500 at or below the high one, the estimate is 500.
      count = std::min(range.CountCondition(kCodeGreaterEqual, node.GetArgument(1), 0),
                       range.CountCondition(kCodeLessEqual, node.GetArgument(2), 0));
    }
    node.RowEstimate = static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
    node.CostEstimate = IndexCost(node.RowEstimate, *index);
  }
  return kOptimized;
}

void TFilterOptimizer::OptimizeAnd(TExpToken& node, int depth) {
  TExpToken& left = *node.Left;
  TExpToken& right = *node.Right;
  Optimize(left, depth + 1);
  Optimize(right, depth + 1);
  if (estimate_) {
    // Equal costs are counted once, not added: two sides that both need a full scan share the same
    // pass over the records.
    if (left.CostEstimate == right.CostEstimate) {
      node.RowEstimate = std::min(left.RowEstimate, right.RowEstimate);
      node.CostEstimate = left.CostEstimate;
    } else {
      TExpToken& cheaper = left.CostEstimate < right.CostEstimate ? left : right;
      TExpToken& other = &cheaper == &left ? right : left;
      // Reading the cheaper side's records beats the other side's index: test them instead.
      if (RecordCost(cheaper.RowEstimate) < other.CostEstimate) {
        other.OptimizeLevel = kUnOptimized;
        other.RowEstimate = cheaper.RowEstimate;
        other.CostEstimate = RecordCost(cheaper.RowEstimate);
      }
      node.RowEstimate = std::min(left.RowEstimate, right.RowEstimate);
      node.CostEstimate = left.CostEstimate + right.CostEstimate;
    }
  }
  // Must come after the demotion above, which may have lowered one side's level.
  node.OptimizeLevel = CombineOptimizeLevels(left.OptimizeLevel, right.OptimizeLevel);
}

void TFilterOptimizer::OptimizeOr(TExpToken& node, int depth) {
  TExpToken& left = *node.Left;
  TExpToken& right = *node.Right;
  Optimize(left, depth + 1);
  Optimize(right, depth + 1);
  node.OptimizeLevel = CombineOrOptimizeLevels(left.OptimizeLevel, right.OptimizeLevel);
  // An un-optimized OR keeps the full-scan values set by Optimize. Otherwise rows are added, so
  // records matching both sides count twice, and the sum is capped to fit 32 bits.
  if (estimate_ && node.OptimizeLevel != kUnOptimized) {
    node.RowEstimate = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{left.RowEstimate} + right.RowEstimate, INT32_MAX));
    node.CostEstimate = left.CostEstimate + right.CostEstimate;
  }
}

bool TFilterOptimizer::ReorderAndConditions(TExpToken& tree) { return Reorder(tree, 0); }

bool TFilterOptimizer::Reorder(TExpToken& node, int depth) {
  if (depth >= kMaxDepth) return false;
  bool moved = false;
  if (IsAnd(node)) {
    const std::vector<TChainLeaf> leaves = CollectAndLeaves(node);
    // Finds the one leaf to bring forward. The rest of the chain is not sorted: costs 900, 500,
    // 100 end up as 100, 500, 900 only because the first and last trade places.
    std::size_t best = 0;
    for (std::size_t i = 1; i < leaves.size(); ++i) {
      if (BetterCondition(**leaves[best].slot, **leaves[i].slot, estimate_)) best = i;
    }
    // A chain with fewer than two leaves leaves best at 0, so front() is not called on an empty
    // vector.
    if (best != 0) {
      std::swap(*leaves.front().slot, *leaves[best].slot);
      (*leaves.front().slot)->Parent = leaves.front().owner;
      (*leaves[best].slot)->Parent = leaves[best].owner;
      moved = true;
    }
  }
  // The operands are fetched after the swap, so the recursion follows the new tree. It also enters
  // nested AND nodes, which gives a sub-chain on the right its own best leaf in front.
  for (TExpToken* operand : {node.Left.get(), node.Right.get()}) {
    // The call stands before || so that it still runs once something has moved.
    if (operand != nullptr) moved = Reorder(*operand, depth + 1) || moved;
  }
  return moved;
}

}  // namespace dbe
