/*
 * Turns a condition tree or a callback into a bitmap with one bit per record number. BuildBitmap
 * hands a callback to the owner's record scan and a tree to EvaluateNode, which recurses: it
 * scans, marks index ranges, or combines the operands' bitmaps. The bitmap passed down is both
 * input and output: in test mode its set bits are the candidates, and the answer replaces them.
 * TestRecord and RemoveRecord adjust single bits of the stored bitmap, while RefreshOuterValues
 * changes only the tree, so new values show after the next build.
 */
#include "dbengine/filters/filter.h"

#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/filter_optimizer.h"
#include "dbengine/filters/index_range.h"
#include "dbengine/sql/expression_reducer.h"
#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {
namespace {

// A copy of the bitmap to evaluate an operand into.
TDataBitmap CopyOf(const TDataBitmap& bitmap) {
  TDataBitmap copy;
  copy.AssignBitmap(bitmap);
  return copy;
}

// A NOT the indexes answer (its operand labelled), which the bitmaps evaluate.
bool IsIndexedNot(const TExpToken& node) {
  return node.Kind == kKindUnary && node.Code == kCodeNot && node.Left != nullptr &&
         node.OptimizeLevel != kUnOptimized && ReferencesColumn(&node);
}

// A condition an index range answers alone by setting the bits of its keys: the other bits of
// the bitmap play no part, so an OR chain can gather it straight into its result.
bool IsAddableRange(const TExpToken& node) {
  // The right operand is needed as the range's bound. A <> is left out because its answer may need
  // deleted records dropped from the whole bitmap, which cannot be done inside a shared OR result.
  if (node.OptimizeLevel == kUnOptimized || node.Code == kCodeNotEqual ||
      node.Right == nullptr || !ReferencesColumn(&node)) {
    return false;
  }
  if (node.Kind == kKindCompare) return true;
  return node.Kind == kKindBinary && IsComparisonCode(node.Code) &&
         !IsTextSearchCall(node.Left.get());
}

// Whether the node's bitmap reads records: as EvaluateNode and the range marks answer it.
bool NodeReadsRecords(const TExpToken& node) {
  // A condition without columns counts as reading too: when it is true, EvaluateNode sets every
  // bit and then has the deleted records removed.
  if (!ReferencesColumn(&node) || node.OptimizeLevel == kUnOptimized) return true;
  switch (node.Kind) {
    case kKindUnary:
      // A NOT reads even over a fully indexed operand, since inverting brings in deleted slots
      // that must be checked.
      return node.Code == kCodeNot || (node.Left != nullptr && NodeReadsRecords(*node.Left));
    case kKindBinary:
      if (node.Code == kCodeAnd || node.Code == kCodeOr) {
        return NodeReadsRecords(*node.Left) || NodeReadsRecords(*node.Right);
      }
      // A text search counts whatever it is compared with: a negated one drops deleted records,
      // and one EvaluateTextSearch declines is scanned.
      return node.Code == kCodeNotEqual || IsTextSearchCall(node.Left.get());
    case kKindCompare: return node.Code == kCodeNotEqual;
    case kKindList:
      return node.Code == kCodeLike || node.Code == kCodeNotLike || node.Code == kCodeNotInList ||
             node.Code == kCodeNotBetween;
    default: return false;
  }
}

}  // namespace

bool TFilter::ReadsRecords() const {
  return IsCallback() || tree_ == nullptr || level_ != kOptimized || NodeReadsRecords(*tree_);
}

TFilter::TFilter(TCursorFilters& owner, std::unique_ptr<TExpToken> tree, std::string text,
                 bool estimate, bool evaluate_last, bool optimize)
    : owner_(owner), tree_(std::move(tree)), text_(std::move(text)),
      evaluate_last_(evaluate_last), estimate_(estimate) {
  if (!optimize) return;
  TFilterOptimizer optimizer(owner_.Cursor(), estimate);
  level_ = optimizer.OptimizeFilterExpression(*tree_);
  reordered_ = optimizer.ReorderAndConditions(*tree_);
  // The first level described the tree before its AND conditions moved, so the labels and the
  // level are worked out again on the new order.
  if (reordered_) level_ = optimizer.OptimizeFilterExpression(*tree_);
}

TFilter::TFilter(TCursorFilters& owner, TFilterRecordCallback callback, void* user_data,
                 bool evaluate_last)
    : owner_(owner), callback_(callback), user_data_(user_data), evaluate_last_(evaluate_last) {}

bool TFilter::CallbackPasses(std::span<const std::uint8_t> record,
                             std::int32_t record_number) const {
  return callback_ != nullptr &&
         callback_(user_data_, static_cast<std::int32_t>(record.size()), record.data(),
                   record_number);
}

void TFilter::BuildBitmap(std::int32_t mode) {
  if (IsCallback()) {
    owner_.ScanFilterRecords(bitmap_, nullptr, callback_, user_data_, mode);
  } else {
    EvaluateNode(*tree_, bitmap_, mode);
  }
}

bool TFilter::TestRecord(std::int32_t record_number, std::span<const std::uint8_t> record) {
  // The bitmap only grows here: with 100 bits and 120 slots it becomes 120, with 120 bits and 100
  // slots it stays 120. Record numbers start at 1.
  bitmap_.SetBitCount(std::max(bitmap_.Count(), owner_.SlotCount()));
  if (record_number < 1 || record_number > bitmap_.Count()) return false;
  bitmap_.Include(record_number);
  const bool passes =
      owner_.EvaluateRecordFilter(record, record_number, callback_, user_data_, tree_.get());
  if (!passes) bitmap_.Exclude(record_number);
  return passes;
}

void TFilter::RemoveRecord(std::int32_t record_number) {
  if (record_number >= 1 && record_number <= bitmap_.Count()) bitmap_.Exclude(record_number);
}

void TFilter::RefreshOuterValues(const TEvaluationContext& context) {
  if (tree_ == nullptr) return;
  // An explicit stack keeps a very long AND or OR chain from using up the call stack.
  std::vector<TExpToken*> pending{tree_.get()};
  while (!pending.empty()) {
    TExpToken* node = pending.back();
    pending.pop_back();
    // Ordinary constants have no source expression and keep their value. The new value is written
    // into the existing node, so the tree keeps its shape.
    if (node->Kind == kKindConstant && node->SourceExpression != nullptr) {
      const std::unique_ptr<TExpToken> value =
          EvaluateToConstant(*node, *node->SourceExpression, context);
      node->AssignValue(*value);
    }
    for (TExpToken* operand : {node->Left.get(), node->Right.get()}) {
      if (operand != nullptr) pending.push_back(operand);
    }
    for (const std::unique_ptr<TExpToken>& argument : node->Arguments) {
      if (argument != nullptr) pending.push_back(argument.get());
    }
  }
}

// Finds the index again instead of storing it in the node. A condition on a column wrapped in a
// case function needs a case-insensitive index even when the comparison itself does not ask for
// one.
TIndexRange TFilter::RangeFor(const TExpToken* side, bool case_insensitive) {
  const std::int32_t field = ConditionField(side, true);
  const std::optional<std::int32_t> index =
      FindIndexForField(owner_.Cursor(), field, case_insensitive || IsCaseFunctionOfColumn(side),
                        false);
  // The optimizer labelled the node from this very search.
  if (!index) owner_.Cursor().RaiseError(LEDRA_HEADERCORRUPT);
  return TIndexRange(owner_.Cursor(), *index);
}

// Index branches may set bits outside the candidates, so a caller that needs a subset must
// intersect the result itself, as the AND branch does.
void TFilter::EvaluateNode(TExpToken& node, TDataBitmap& bitmap, std::int32_t mode) {
  if (bitmap.Count() == 0) return;
  if (!ReferencesColumn(&node)) {
    EvaluateExpression(node, owner_.ConstantContext());
    // A NULL result counts as false, so no record passes.
    const bool truth = node.IsNull == 0 && NormalizeBoolean(ReadWord(node)) != 0;
    if (!truth) {
      bitmap.ClearAll();
    } else if (mode != kFilterTestMode) {
      // In test mode a true condition leaves the candidates as they are. Otherwise all bits are
      // set, which includes the slots of deleted records, so those are taken out again.
      bitmap.SetAll();
      owner_.RemoveDeletedFromBitmap(bitmap);
    }
    return;
  }
  const bool like = node.Kind == kKindList && (node.Code == kCodeLike || node.Code == kCodeNotLike);
  // LIKE and NOT LIKE are tested record by record even when the optimizer labelled the node.
  if (node.OptimizeLevel == kUnOptimized || like) {
    owner_.ScanFilterRecords(bitmap, &node, nullptr, nullptr, mode);
    return;
  }
  switch (node.Kind) {
    case kKindUnary: {
      if (node.Code != kCodeNot && node.Code != kCodeMinusSign && node.Code != kCodePlusSign) {
        return;
      }
      TDataBitmap operand = CopyOf(bitmap);
      // In a test the operand need only be asked about the given records: the others leave
      // the result below whatever it says of them.
      const bool test_not = node.Code == kCodeNot && mode == kFilterTestMode;
      // Outside a test the operator code serves as a mode that examines every record: a record
      // left unexamined would have a clear bit, and Invert would turn it into a pass.
      EvaluateNode(*node.Left, operand, test_not ? kFilterTestMode : node.Code);
      if (node.Code == kCodeNot) {
        operand.Invert();
        // Only the given records are asked about in a test: the deleted-record check, which
        // reads each record's status, stays within them instead of the whole table.
        if (mode == kFilterTestMode) operand.AndWith(bitmap);
        owner_.RemoveDeletedFromBitmap(operand);
      }
      bitmap.AssignBitmap(operand);
      return;
    }
    case kKindBinary:
      if (node.Code == kCodeAnd) {
        // A NOT checks every record it passes for deletion, reading each: when the other side
        // is answered by indexes alone it goes first, so the NOT checks only what that passes.
        const bool not_first = IsIndexedNot(*node.Left) && node.Right->OptimizeLevel == kOptimized;
        TExpToken& first = not_first ? *node.Right : *node.Left;
        TExpToken& second = not_first ? *node.Left : *node.Right;
        TDataBitmap left = CopyOf(bitmap);
        // Both sides run in test mode, so the second examines only what the first let through: if
        // 2 and 4 of five candidates pass, a scan for the second side reads just those two. Each
        // AndWith drops bits an index range set beyond its candidates.
        EvaluateNode(first, left, kFilterTestMode);
        left.AndWith(bitmap);
        TDataBitmap right = CopyOf(left);
        EvaluateNode(second, right, kFilterTestMode);
        right.AndWith(left);
        bitmap.AssignBitmap(right);
      } else if (node.Code == kCodeOr) {
        EvaluateOrChain(node, bitmap);
      } else if (IsComparisonCode(node.Code)) {
        if (IsTextSearchCall(node.Left.get())) {
          if (!EvaluateTextSearch(node, bitmap)) {
            // The search declined without touching the bitmap, so the candidates are still intact
            // for the scan.
            owner_.ScanFilterRecords(bitmap, &node, nullptr, nullptr, mode);
          }
        } else {
          EvaluateRange(node, bitmap);
        }
      }
      return;
    case kKindCompare: EvaluateRange(node, bitmap); return;
    case kKindList: EvaluateList(node, bitmap); return;
    default: return;  // a bare column or a function call: the bitmap stays
  }
}

// The parts of an OR chain, however nested, are gathered into one bitmap instead of two copies
// per level: the first part starts from the given bits and every later one from all bits set,
// as nested pairs would have them.
void TFilter::EvaluateOrChain(TExpToken& node, TDataBitmap& bitmap) {
  std::vector<TExpToken*> parts;
  std::vector<TExpToken*> pending{&node};
  while (!pending.empty()) {
    TExpToken* at = pending.back();
    pending.pop_back();
    if (at->Kind == kKindBinary && at->Code == kCodeOr && at->Left != nullptr &&
        at->Right != nullptr && at->OptimizeLevel != kUnOptimized && ReferencesColumn(at)) {
      // The right side is pushed first so that the left is popped first: a OR (b OR c) yields a,
      // b, c. An OR node that is unoptimized or has no column stays one part, which EvaluateNode
      // answers whole.
      pending.push_back(at->Right.get());
      pending.push_back(at->Left.get());
    } else {
      parts.push_back(at);
    }
  }
  TDataBitmap part;
  TDataBitmap gathered;
  gathered.SetBitCount(bitmap.Count());
  gathered.ClearAll();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (IsAddableRange(*parts[i])) {
      // Adding straight into the result saves filling and merging a separate bitmap for this part.
      AddRange(*parts[i], gathered);
      continue;
    }
    if (i == 0) {
      part.AssignBitmap(bitmap);
    } else {
      part.SetBitCount(bitmap.Count());
      part.SetAll();
    }
    EvaluateNode(*parts[i], part, kCodeOr);
    gathered.OrWith(part);
  }
  bitmap.AssignBitmap(gathered);
}

// Defined here because the header only forward-declares TIndexRange.
struct TFilter::TComparisonRange {
  TIndexRange Range;
  std::int32_t CompareLength = 0;
};

TFilter::TComparisonRange TFilter::ComparisonRangeOf(const TExpToken& node) {
  // Case-insensitivity and a partial length are taken from compare nodes only; a plain binary
  // comparison always uses the whole value, length 0.
  const bool compare = node.Kind == kKindCompare;
  return {RangeFor(node.Left.get(), compare && node.CaseInsensitive != 0),
          compare ? node.PartialLength : 0};
}

void TFilter::AddRange(TExpToken& node, TDataBitmap& bitmap) {
  TComparisonRange comparison = ComparisonRangeOf(node);
  comparison.Range.AddCondition(node.Code, node.Right.get(), comparison.CompareLength, bitmap);
}

void TFilter::EvaluateRange(TExpToken& node, TDataBitmap& bitmap) {
  TComparisonRange comparison = ComparisonRangeOf(node);
  const std::int32_t compare_length = comparison.CompareLength;
  comparison.Range.MarkCondition(node.Code, node.Right.get(), compare_length, bitmap);
  // A <> on a prefix or against NULL can leave deleted slots set, so they are removed.
  // NodeReadsRecords reports every <> as reading, which covers this case.
  const bool inverted = node.Code == kCodeNotEqual &&
                        (compare_length > 0 || node.Right == nullptr || node.Right->IsNull != 0);
  if (inverted) owner_.RemoveDeletedFromBitmap(bitmap);
}

bool TFilter::EvaluateTextSearch(TExpToken& node, TDataBitmap& bitmap) {
  const TExpToken* truth = node.Right.get();
  // All refusals come before the first write to the bitmap, because the caller scans with it
  // afterwards.
  if (node.Code != kCodeEqual && node.Code != kCodeNotEqual) return false;
  if (truth == nullptr || truth->IsNull != 0) return false;
  const TExpToken& search = *node.Left;
  const TExpToken* words = search.GetArgument(0);
  const std::int32_t field = ConditionField(search.GetArgument(1), false);
  if (words == nullptr || field == 0) return false;
  // True when matching records are asked for: = TRUE and <> FALSE give true, = FALSE and <> TRUE
  // give false.
  const bool wanted = (NormalizeBoolean(ReadWord(*truth)) != 0) == (node.Code == kCodeEqual);
  TDataBitmap found;
  owner_.Cursor().TextSearchRecords(static_cast<std::uint16_t>(field), NodeText(*words), found);
  // Both bitmaps must have the same length before Invert, or slots past the search result's end
  // would be missed.
  found.SetBitCount(bitmap.Count());
  if (!wanted) {
    found.Invert();
    owner_.RemoveDeletedFromBitmap(found);
  }
  bitmap.AssignBitmap(found);
  return true;
}

// Argument 0 is the column and the rest are the bounds or items, all answered through one index
// range.
void TFilter::EvaluateList(TExpToken& node, TDataBitmap& bitmap) {
  TIndexRange range = RangeFor(node.GetArgument(0), false);
  if (node.Code == kCodeBetween || node.Code == kCodeNotBetween) {
    range.MarkBetween(node.GetArgument(1), node.GetArgument(2), node.Code == kCodeNotBetween,
                      bitmap);
    return;
  }
  if (node.Code != kCodeInList && node.Code != kCodeNotInList) return;
  const bool in = node.Code == kCodeInList;
  TDataBitmap item_bits;
  item_bits.SetBitCount(bitmap.Count());
  // IN joins the items' records and NOT IN intersects them: for values 1, 2, 3 and NOT IN (1, 2),
  // the item 1 leaves 2 and 3, the item 2 leaves 1 and 3, and only 3 remains. A list without items
  // leaves the bitmap unchanged.
  for (std::int32_t i = 1; i < node.ArgumentCount(); ++i) {
    const TExpToken* item = node.GetArgument(i);
    range.MarkCondition(in ? kCodeEqual : kCodeNotEqual, item, 0, item_bits);
    // The same rule as for a <> against NULL in EvaluateRange.
    if (!in && (item == nullptr || item->IsNull != 0)) owner_.RemoveDeletedFromBitmap(item_bits);
    // The first item replaces the incoming bits, which are candidates and not part of the answer.
    if (i == 1) {
      bitmap.AssignBitmap(item_bits);
    } else if (in) {
      bitmap.OrWith(item_bits);
    } else {
      bitmap.AndWith(item_bits);
    }
  }
}

}  // namespace dbe
