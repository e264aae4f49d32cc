#include "dbengine/sql/expression_evaluator.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/values/like_pattern.h"
#include "dbengine/core/base/locale_case_maps.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/sql/evaluator_functions.h"
#include "dbengine/sql/expression_host.h"
#include "dbengine/sql/expression_operators.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// The walk over operator chains. Most trees are shallow: their frames stay in the object
// itself, and only deep chains move to the heap.
class FrameStack {
 public:
  struct Frame {
    TExpToken* node;
    std::uint8_t stage;
  };

  bool Empty() const { return size_ == 0; }
  Frame& Top() { return size_ <= kInline ? inline_[size_ - 1] : overflow_[size_ - kInline - 1]; }
  void Push(TExpToken* node) {
    if (size_ < kInline) {
      inline_[size_] = {node, 0};
    } else {
      overflow_.push_back({node, 0});
    }
    ++size_;
  }
  void Pop() {
    if (size_ > kInline) overflow_.pop_back();
    --size_;
  }

 private:
  static constexpr std::size_t kInline = 32;
  // Left unset: a frame is written by Push before it is read, and clearing all of them cost
  // more than evaluating a short expression.
  std::array<Frame, kInline> inline_;
  std::vector<Frame> overflow_;
  std::size_t size_ = 0;
};

[[noreturn]] void RaiseUnboundColumn(const TExpToken& column) {
  RaiseEvaluationError(LEDRA_SQLPARSE,
                       "Internal error: Column \"" + column.ColumnName + "\" specified illegally");
}

void EvaluateColumn(TExpToken& node, const TEvaluationContext& context) {
  node.IsNull = 0;
  if (context.Callback == nullptr) RaiseUnboundColumn(node);
  context.Callback(context.Owner, context.Record, node);
}

bool EqualValues(const TExpToken& a, const TExpToken& b, std::uint32_t locale) {
  return CompareValues(kCodeEqual, a, b, locale) == TCompareOutcome::kTrue;
}

// The text of a LIKE's value. A column the context fills exactly is taken by its size: a search
// for the end of a memo of kilobytes would cost as much as the match.
std::string_view LikeText(const TExpToken& value, const TEvaluationContext& context) {
  const bool text_column =
      value.DataType == kDataTypeString ||
      (value.DataType == kDataTypeBlob && value.SubType == kSubTypeMemo);
  if (!context.ExactColumnTexts || value.Kind != kKindColumn || value.ValueConverted != 0 ||
      !text_column || value.DataSize <= 0 ||
      static_cast<std::size_t>(value.DataSize) > value.Value.size()) {
    return NodeText(value);
  }
  return {reinterpret_cast<const char*>(value.Value.data()),
          static_cast<std::size_t>(value.DataSize - 1)};
}

// The value LIKE matches, and the case map to read it through (null: as it is).
struct TLikeSubject {
  const TExpToken* value = nullptr;
  const TByteMap* map = nullptr;
};

// A case-sensitive LIKE over UPPER or LOWER of a text (the quick search's "Lower(x) LIKE") reads
// the text through the case map instead of mapping a copy of every row's value first. Any
// other shape, and a text the case function would leave unmapped, is evaluated as written.
TLikeSubject EvaluatedLikeSubject(TExpToken& like, const TEvaluationContext& context) {
  TExpToken* value = like.GetArgument(0);
  const bool case_function = value != nullptr && value->Kind == kKindFunction &&
                             (value->Code == kCodeLower || value->Code == kCodeUpper) &&
                             value->ArgumentCount() == 1;
  if (!case_function || like.CaseInsensitive != 0) return {EvaluatedArgument(like, 0, context)};
  value->ValueConverted = 0;
  value->IsNull = 0;
  const TExpToken* source = EvaluatedArgument(*value, 0, context);
  if (source == nullptr) return {value};
  if (IsTextual(*source) &&
      LikeText(*source, context).size() < static_cast<std::size_t>(std::max(source->DataSize, 0))) {
    return {source, value->Code == kCodeLower ? &LocaleLowerMap() : &LocaleUpperMap()};
  }
  MapCaseOfValue(*value, *source, context.Locale);
  return {value};
}

bool EvaluateLike(TExpToken& node, const TEvaluationContext& context) {
  const TLikeSubject subject = EvaluatedLikeSubject(node, context);
  const TExpToken* value = subject.value;
  TExpToken* pattern = EvaluatedArgument(node, 1, context);
  if (value == nullptr || pattern == nullptr || value->IsNull != 0 || pattern->IsNull != 0) {
    return false;
  }
  // The escape argument is the constant written after ESCAPE; it is not evaluated.
  const TExpToken* escape_node = node.GetArgument(2);
  const std::string_view escape_text =
      escape_node == nullptr ? std::string_view{} : NodeText(*escape_node);
  const char escape = escape_text.empty() ? '\0' : escape_text.front();
  if (subject.map != nullptr) {
    return MatchMappedLikePattern(context.Locale, LikeText(*value, context), *subject.map,
                                  NodeText(*pattern), escape);
  }
  if (node.CaseInsensitive != 0) {
    // Both sides upper-cased: the pattern (short) as a copy, the text as it is read.
    std::string upper_pattern(NodeText(*pattern));
    UpperCaseLocale(context.Locale, upper_pattern);
    return MatchMappedLikePattern(context.Locale, LikeText(*value, context), LocaleUpperMap(),
                                  upper_pattern, escape);
  }
  return MatchLikePattern(context.Locale, LikeText(*value, context), NodeText(*pattern), escape);
}

bool EvaluateInList(TExpToken& node, const TEvaluationContext& context) {
  TExpToken* value = EvaluatedArgument(node, 0, context);
  if (value == nullptr) return false;
  for (std::int32_t i = 1; i < node.ArgumentCount(); ++i) {
    TExpToken* item = EvaluatedArgument(node, i, context);
    if (item != nullptr && EqualValues(*value, *item, context.Locale)) return true;
  }
  return false;
}

bool EvaluateBetween(TExpToken& node, const TEvaluationContext& context) {
  TExpToken* value = EvaluatedArgument(node, 0, context);
  TExpToken* low = EvaluatedArgument(node, 1, context);
  TExpToken* high = EvaluatedArgument(node, 2, context);
  if (value == nullptr || low == nullptr || high == nullptr) return false;
  return CompareValues(kCodeGreaterEqual, *value, *low, context.Locale) ==
             TCompareOutcome::kTrue &&
         CompareValues(kCodeLessEqual, *value, *high, context.Locale) == TCompareOutcome::kTrue;
}

void EvaluateListPredicate(TExpToken& node, const TEvaluationContext& context) {
  node.IsNull = 0;
  bool holds = false;
  switch (node.Code) {
    case kCodeLike: holds = EvaluateLike(node, context); break;
    case kCodeNotLike: holds = !EvaluateLike(node, context); break;
    case kCodeInList: holds = EvaluateInList(node, context); break;
    case kCodeNotInList: holds = !EvaluateInList(node, context); break;
    case kCodeBetween: holds = EvaluateBetween(node, context); break;
    case kCodeNotBetween: holds = !EvaluateBetween(node, context); break;
    case kCodeInSelect:
    case kCodeNotInSelect: {
      const bool rows = context.Host != nullptr && context.Host->SubQueryHasRows(node);
      holds = node.Code == kCodeInSelect ? rows : !rows;
      break;
    }
    default: return;
  }
  WriteBoolean(node, holds);
}

bool IsShortCircuit(const TExpToken& node) {
  return node.Kind == kKindBinary && (node.Code == kCodeAnd || node.Code == kCodeOr);
}

// A + whose left operand is another +: a link of a chain of joins, whose left value is made
// for this node alone and may be taken over.
bool JoinsOntoItsLeft(const TExpToken& node) {
  const auto is_add = [](const TExpToken& candidate) {
    return candidate.Kind == kKindBinary && (candidate.Code & 0x7F) == kCodeAdd;
  };
  return is_add(node) && is_add(*node.Left);
}

// The node's value once its operands hold theirs.
void ApplyOperator(TExpToken& node, const TEvaluationContext& context) {
  if (node.Kind == kKindUnary) {
    if (node.Left) ApplyUnaryOperator(node.Code, *node.Left, node);
    return;
  }
  if (!node.Left || !node.Right) return;
  if (node.Kind == kKindCompare && IsTextual(*node.Left)) {
    ApplyStringComparison(node.Code, node.PartialLength, node.CaseInsensitive != 0, *node.Left,
                          *node.Right, node, context.Locale);
  } else if (!JoinsOntoItsLeft(node) || !ConcatenateOnto(*node.Left, *node.Right, node)) {
    ApplyBinaryOperator(node.Code, *node.Left, *node.Right, node, context.Locale);
  }
}

// A node that is not an operator: evaluated in one step.
void EvaluateOperand(TExpToken& node, const TEvaluationContext& context) {
  node.ValueConverted = 0;
  switch (node.Kind) {
    case kKindList: EvaluateListPredicate(node, context); break;
    case kKindColumn: EvaluateColumn(node, context); break;
    case kKindFunction:
      node.IsNull = 0;
      EvaluateFunctionCall(node, context);
      break;
    default: break;  // constants keep their value
  }
}

bool IsOperator(TExpKind kind) {
  return kind == kKindUnary || kind == kKindBinary || kind == kKindCompare;
}

}  // namespace

void RaiseEvaluationError(TErrorCode code, const std::string& message) {
  TEngineInstance* instance = GetEngineInstance();
  if (instance == nullptr) throw std::logic_error(message);
  instance->DataEngine().RaiseError(code, {.Message = message});
}

void EvaluateExpression(TExpToken& root, const TEvaluationContext& context) {
  if (!IsOperator(root.Kind)) {
    EvaluateOperand(root, context);
    return;
  }
  // The commonest operator has plain operands and no short circuit ("Grp + 1", "Id = 5"): its
  // value is had in three steps, without the walk and its frames.
  if (root.Kind != kKindUnary && !IsShortCircuit(root) && root.Left && root.Right &&
      !IsOperator(root.Left->Kind) && !IsOperator(root.Right->Kind)) {
    root.ValueConverted = 0;
    root.IsNull = 0;
    EvaluateOperand(*root.Left, context);
    EvaluateOperand(*root.Right, context);
    ApplyOperator(root, context);
    return;
  }
  // Stage 0: the node is entered and its left operand (or only operand) evaluated; stage 1: the
  // left value is known and the right operand is evaluated when needed; stage 2: done.
  FrameStack stack;
  stack.Push(&root);
  while (!stack.Empty()) {
    FrameStack::Frame& frame = stack.Top();
    TExpToken& node = *frame.node;
    if (frame.stage == 0) {
      node.ValueConverted = 0;
      node.IsNull = 0;
      frame.stage = 1;
      TExpToken* left = node.Left.get();
      if (left != nullptr) {
        if (IsOperator(left->Kind)) {
          stack.Push(left);
          continue;
        }
        EvaluateOperand(*left, context);
      }
    }
    if (frame.stage == 1 && node.Kind != kKindUnary) {
      frame.stage = 2;
      if (IsShortCircuit(node) && node.Left) {
        const std::uint16_t left_value = ReadWord(*node.Left);
        const bool decided = node.Code == kCodeAnd ? left_value == 0 : left_value != 0;
        if (decided) {
          WriteWord(node, node.DataType == kDataTypeBoolean ? (left_value != 0 ? 1 : 0)
                                                            : left_value);
          stack.Pop();
          continue;
        }
      }
      TExpToken* right = node.Right.get();
      if (right != nullptr) {
        if (IsOperator(right->Kind)) {
          stack.Push(right);
          continue;
        }
        EvaluateOperand(*right, context);
      }
    }
    stack.Pop();
    ApplyOperator(node, context);
  }
}

void EvaluateExpression(TExpToken& node, const void* record, void* owner,
                        TEvaluateColumnCallback callback, std::uint32_t locale) {
  EvaluateExpression(node, TEvaluationContext{record, owner, callback, locale, nullptr});
}

}  // namespace dbe
