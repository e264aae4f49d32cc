/*
 * Builds the reduced copy of an expression tree. One pass first records which nodes have a column
 * at or below them; Run then works off a stack of tasks that copy nodes and replace column-free
 * operands by constants from EvaluateToConstant. A comparison or LIKE node pushes its finishing
 * task before the tasks for its operands, so the last-in, first-out order runs the finish when
 * both sides already hang from the copy. The finish turns a trailing-wildcard text into a prefix
 * and a PartialLength. Tasks hold raw pointers into the source and the copy, so neither may be
 * restructured from outside while Run is working.
 */
#include "dbengine/sql/expression_reducer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "dbengine/sql/constant_conversion.h"
#include "dbengine/sql/exp_token_walk.h"
#include "dbengine/sql/expression_text.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// The children that ReferencesColumn descends into.
template <typename Visit>
void ForEachSearchedChild(const TExpToken& node, Visit visit) {
  switch (node.Kind) {
    case kKindUnary:
      if (node.Left) visit(node.Left.get());
      break;
    case kKindBinary:
    case kKindCompare:
      if (node.Left) visit(node.Left.get());
      if (node.Right) visit(node.Right.get());
      break;
    case kKindList:
    case kKindFunction:
      for (const auto& argument : node.Arguments) {
        if (argument) visit(argument.get());
      }
      break;
    default: break;
  }
}

// The nodes of a tree below which a column occurs, found in one pass: asking ReferencesColumn
// at every level of a long chain would take time quadratic in its length.
class ColumnReferences {
 public:
  explicit ColumnReferences(const TExpToken* root) {
    if (root == nullptr) return;
    // Children have to come before their parent: the second callback asks Contains about them,
    // which is right only if they were entered already.
    VisitChildrenFirst(
        *root, [](const TExpToken& node, auto add) { ForEachSearchedChild(node, add); },
        [this](const TExpToken& node) {
          bool found = node.Kind == kKindColumn;
          ForEachSearchedChild(node,
                               [&](const TExpToken* child) { found = found || Contains(child); });
          if (found) referencing_.insert(&node);
        });
  }

  // A null node gives false, as only addresses of visited nodes are inserted.
  bool Contains(const TExpToken* node) const { return referencing_.count(node) != 0; }

 private:
  std::unordered_set<const TExpToken*> referencing_;
};

bool IsCaseList(const TExpToken* node) {
  return node != nullptr && node->Kind == kKindFunction &&
         (node->Code == kCodeWhenList || node->Code == kCodeThenList);
}

std::unique_ptr<TExpToken> TrueConstant() {
  auto constant = std::make_unique<TExpToken>();
  constant->Text = "TRUE";
  constant->Kind = kKindConstant;
  constant->DataType = kDataTypeBoolean;
  constant->SetDataSize(2);
  WriteWord(*constant, 1);
  return constant;
}

// A comparison whose wildcard pattern is nothing but wildcards: TRUE against TRUE.
void MakeTrueComparison(TExpToken& node) {
  // Code is left as it is and decides the outcome: an equality becomes TRUE = TRUE and holds for
  // every row, an inequality becomes TRUE <> TRUE and holds for none. Assigning Left and Right
  // destroys the former operands, so pointers into them are dead afterwards.
  node.Kind = kKindBinary;
  node.Arguments.clear();
  node.Left = TrueConstant();
  node.Right = TrueConstant();
  node.PartialLength = 0;
  node.Left->Parent = &node;
  node.Right->Parent = &node;
}

// The text a trailing-wildcard pattern's rows start with: the pattern before its trailing "%",
// each escaped character taken as itself. Nothing unless every "%" not escaped is trailing.
std::optional<std::string> LiteralPrefix(std::string_view pattern, char escape) {
  // With escape '!' the pattern a!%b%% gives a%b: the escaped % is copied, the two at the end just
  // set wildcard_seen. The pattern a%b gives nothing, because b comes after an open wildcard.
  std::string prefix;
  bool wildcard_seen = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool escaped = escape != '\0' && pattern[i] == escape && i + 1 < pattern.size();
    if (!escaped && pattern[i] == '%') {
      wildcard_seen = true;
      continue;
    }
    if (wildcard_seen) return std::nullopt;
    if (escaped) ++i;
    prefix += pattern[i];
  }
  if (!wildcard_seen) return std::nullopt;
  return prefix;
}

void CutConstantText(TExpToken& constant, std::size_t length) {
  const std::string text(NodeText(constant).substr(0, length));
  SetNodeText(constant, text);
}

class Reducer {
 public:
  // Run must get the same root as the constructor, as references_ knows nodes by address. The
  // context is kept by reference and has to outlive the reducer.
  Reducer(TExpToken* root, const TEvaluationContext& context, bool case_option,
          bool no_partial_option)
      : references_(root),
        context_(context),
        case_option_(case_option),
        no_partial_option_(no_partial_option) {}

  std::unique_ptr<TExpToken> Run(TExpToken* root) {
    std::unique_ptr<TExpToken> result;
    if (root == nullptr) return result;
    Push(Task::kReduce, root, nullptr, &result, nullptr);
    while (!tasks_.empty()) {
      // Copied before the pop, since Reduce pushes further tasks and may reallocate the vector.
      const Task task = tasks_.back();
      tasks_.pop_back();
      switch (task.type) {
        case Task::kReduce: Reduce(*task.source, *task.slot, task.parent); break;
        case Task::kFold:
          *task.slot = EvaluateToConstant(*task.reference, *task.source, context_);
          (*task.slot)->Parent = task.parent;
          // A constant recomputed from an outer expression stays so in the copy.
          if (task.source->Kind == kKindConstant) {
            (*task.slot)->SourceExpression = task.source->SourceExpression;
          }
          break;
        case Task::kFinishComparison: FinishComparison(*task.parent); break;
        case Task::kFinishLike: FinishLike(*task.parent); break;
      }
    }
    return result;
  }

 private:
  struct Task {
    enum Type : std::uint8_t { kReduce, kFold, kFinishComparison, kFinishLike } type;
    // Not const, because folding evaluates the node in place and changes its value.
    TExpToken* source;
    // The node whose type a folded constant takes; null except for kFold.
    const TExpToken* reference;
    // An owning pointer inside a copy, or Run's result; finishing tasks have none. Its address
    // must stay put until the task has run.
    std::unique_ptr<TExpToken>* slot;
    TExpToken* parent;  // the copy that the result hangs from; the node to finish
  };

  void Push(Task::Type type, TExpToken* source, const TExpToken* reference,
            std::unique_ptr<TExpToken>* slot, TExpToken* parent) {
    tasks_.push_back({type, source, reference, slot, parent});
  }

  // Reduced when it refers to a column, else folded with the reference's type.
  void ReduceOrFold(TExpToken* source, const TExpToken* reference,
                    std::unique_ptr<TExpToken>* slot, TExpToken* parent) {
    // A missing operand leaves its slot null.
    if (source == nullptr) return;
    if (references_.Contains(source)) {
      Push(Task::kReduce, source, nullptr, slot, parent);
    } else {
      Push(Task::kFold, source, reference, slot, parent);
    }
  }

  TExpToken& CopyInto(const TExpToken& source, std::unique_ptr<TExpToken>& slot,
                      TExpToken* parent) {
    slot = std::make_unique<TExpToken>();
    slot->Assign(source);
    slot->Line = source.Line;
    slot->Column = source.Column;
    slot->Parent = parent;
    return *slot;
  }

  // The first side has to pass the stricter test of a case function over a column; the second
  // merely has to be a case function with the same Code.
  static bool SameCaseFunction(const TExpToken* column_side, const TExpToken* other) {
    return IsCaseFunctionOfColumn(column_side) && IsCaseFunction(other) &&
           column_side->Code == other->Code;
  }

  void Reduce(TExpToken& source, std::unique_ptr<TExpToken>& slot, TExpToken* parent) {
    switch (source.Kind) {
      case kKindUnary:
        // A unary node with no column below it is folded whole, with itself as reference, so the
        // constant keeps the node's own type.
        if (!references_.Contains(source.Left.get())) {
          slot = EvaluateToConstant(source, source, context_);
          slot->Parent = parent;
          return;
        }
        Push(Task::kReduce, source.Left.get(), nullptr, &CopyInto(source, slot, parent).Left,
             slot.get());
        return;
      case kKindBinary: {
        TExpToken& copy = CopyInto(source, slot, parent);
        if (!IsComparisonCode(source.Code)) {
          ReduceOrFold(source.Right.get(), source.Right.get(), &copy.Right, &copy);
          ReduceOrFold(source.Left.get(), source.Left.get(), &copy.Left, &copy);
          return;
        }
        if (SameCaseFunction(source.Left.get(), source.Right.get())) copy.CaseInsensitive = 1;
        // The finish runs once both sides are done: it is pushed first.
        Push(Task::kFinishComparison, nullptr, nullptr, nullptr, &copy);
        // A column-free right side takes the left side's type: an integer constant compared with a
        // floating-point column becomes floating point here.
        ReduceOrFold(source.Right.get(), source.Left.get(), &copy.Right, &copy);
        // The left side is reduced even when it has no column, so 1 + 2 = Col keeps the addition,
        // with constants under it.
        if (source.Left) Push(Task::kReduce, source.Left.get(), nullptr, &copy.Left, &copy);
        return;
      }
      case kKindList: ReduceListPredicate(source, slot, parent); return;
      case kKindColumn:
      case kKindConstant: CopyInto(source, slot, parent); return;
      case kKindFunction: {
        TExpToken& copy = CopyInto(source, slot, parent);
        // Sized before a task takes the address of an element; a later resize could move the
        // slots.
        copy.Arguments.resize(source.Arguments.size());
        for (std::size_t i = source.Arguments.size(); i-- > 0;) {
          TExpToken* argument = source.Arguments[i].get();
          if (IsCaseList(argument)) {
            // A WHEN or THEN list has no value of its own: folding it whole would drop the
            // alternatives CASE picks from, so each item is folded on its own.
            Push(Task::kReduce, argument, nullptr, &copy.Arguments[i], &copy);
          } else {
            ReduceOrFold(argument, argument, &copy.Arguments[i], &copy);
          }
        }
        return;
      }
      default: return;  // compare operators and unknown kinds reduce to nothing
    }
  }

  // Argument 0 is the value tested, and its type is the one other arguments are folded to. For
  // LIKE, argument 1 is the pattern and argument 2 the escape.
  void ReduceListPredicate(TExpToken& source, std::unique_ptr<TExpToken>& slot,
                           TExpToken* parent) {
    TExpToken& copy = CopyInto(source, slot, parent);
    copy.Arguments.resize(source.Arguments.size());
    TExpToken* value = source.GetArgument(0);
    const bool like = source.Code == kCodeLike || source.Code == kCodeNotLike;
    const bool sub_query = source.Code == kCodeInSelect || source.Code == kCodeNotInSelect;
    if (like) {
      if (SameCaseFunction(value, source.GetArgument(1))) copy.CaseInsensitive = 1;
      Push(Task::kFinishLike, nullptr, nullptr, nullptr, &copy);
    } else if (!sub_query && IsCaseFunctionOfColumn(value)) {
      // One item without the value's case function is enough to leave the flag unset here.
      bool all_same = true;
      for (std::int32_t i = 1; i < source.ArgumentCount(); ++i) {
        all_same = all_same && SameCaseFunction(value, source.GetArgument(i));
      }
      if (all_same) copy.CaseInsensitive = 1;
    }
    for (std::size_t i = source.Arguments.size(); i-- > 0;) {
      TExpToken* argument = source.Arguments[i].get();
      if (argument == nullptr) continue;
      // The value sets the type for the others, so it is not folded whole itself. Sub-query
      // arguments and the LIKE escape must not be folded with the value as reference either.
      const bool reduce = i == 0 || sub_query || (like && i == 2);
      if (reduce) {
        Push(Task::kReduce, argument, nullptr, &copy.Arguments[i], &copy);
      } else {
        ReduceOrFold(argument, value, &copy.Arguments[i], &copy);
      }
    }
  }

  void FinishComparison(TExpToken& copy) {
    TExpToken* right = copy.Right.get();
    if (right == nullptr || right->Kind != kKindConstant || right->DataType != kDataTypeString ||
        (copy.Code != kCodeEqual && copy.Code != kCodeNotEqual)) {
      return;
    }
    const std::string_view text = NodeText(*right);
    const bool pattern = IsTrailingWildcardPattern(text, "*", '\0');
    copy.PartialLength = 0;
    // With case_option_ but no trailing wildcard the node still becomes a compare node; its text
    // stays whole and PartialLength stays 0.
    if (case_option_ || pattern) {
      copy.Kind = kKindCompare;
      copy.CaseInsensitive = case_option_ ? 1 : 0;
    }
    if (!pattern || no_partial_option_) return;
    // For Smith** the length goes from 7 to 5, so PartialLength is 5 and the constant is cut to
    // Smith.
    std::size_t length = text.size();
    while (length > 0 && text[length - 1] == '*') --length;
    if (length == 0) {
      MakeTrueComparison(copy);
      return;
    }
    copy.PartialLength = static_cast<std::int32_t>(length);
    CutConstantText(*right, length);
  }

  void FinishLike(TExpToken& copy) {
    // The escape is read from the copy, so this must run after the argument tasks. Its first
    // character counts; a missing argument or an empty text means no escape.
    const TExpToken* escape_node = copy.GetArgument(2);
    const std::string_view escape_text =
        escape_node == nullptr ? std::string_view{} : NodeText(*escape_node);
    const char escape = escape_text.empty() ? '\0' : escape_text.front();
    TExpToken* pattern_node = copy.GetArgument(1);
    if (pattern_node == nullptr || copy.GetArgument(0) == nullptr ||
        pattern_node->Kind != kKindConstant || pattern_node->DataType != kDataTypeString) {
      return;
    }
    const std::string text(NodeText(*pattern_node));
    // In LIKE an underscore stands for one arbitrary character, which a prefix comparison cannot
    // express. A pattern holding one, even escaped, stays a LIKE.
    if (!IsTrailingWildcardPattern(text, "%", escape) || text.find('_') != std::string::npos) {
      return;
    }
    const std::optional<std::string> prefix = LiteralPrefix(text, escape);
    // This test is not redundant: with escape '!' the pattern !% passes IsTrailingWildcardPattern,
    // being just two characters long, but its % is literal and LiteralPrefix returns nothing.
    if (!prefix) return;
    copy.Kind = kKindCompare;
    copy.Code = copy.Code == kCodeLike ? kCodeEqual : kCodeNotEqual;
    // The operands already have this node as Parent, so moving them needs no relinking. They must
    // be moved out before clear, which destroys what is left in Arguments.
    copy.Left = std::move(copy.Arguments[0]);
    copy.Right = std::move(copy.Arguments[1]);
    copy.Arguments.clear();
    if (prefix->empty()) {
      MakeTrueComparison(copy);
      return;
    }
    // Counts the prefix after unescaping: a!%b% has five characters, but its prefix a%b gives 3.
    copy.PartialLength = static_cast<std::int32_t>(prefix->size());
    SetNodeText(*copy.Right, *prefix);
  }

  ColumnReferences references_;
  const TEvaluationContext& context_;
  bool case_option_;
  bool no_partial_option_;
  std::vector<Task> tasks_;
};

}  // namespace

std::unique_ptr<TExpToken> EvaluateToConstant(const TExpToken& reference, TExpToken& expression,
                                              const TEvaluationContext& context) {
  // Works on a copy of the context, so clearing Record does not reach the caller.
  TEvaluationContext folding = context;
  folding.Record = nullptr;
  EvaluateExpression(expression, folding);
  auto constant = std::make_unique<TExpToken>();
  constant->Kind = kKindConstant;
  constant->Line = expression.Line;
  constant->Column = expression.Column;
  // The constant prints as the expression was written.
  ExpressionToText(&expression, constant->Text);
  constant->AssignValue(expression);
  // A text stays a text even against a numeric reference, and a value of matching type keeps its
  // own size and scale.
  if (constant->DataType == kDataTypeString || constant->DataType == reference.DataType) {
    return constant;
  }
  if (constant->IsNull == 0) {
    const std::size_t size = static_cast<std::size_t>(std::max(reference.DataSize, 0));
    // The conversion gets at least 64 bytes to write to, whatever the reference's size; for a
    // 4-byte type, the first 4 of the 64 are kept.
    std::vector<std::uint8_t> converted(std::max<std::size_t>(size, 64), 0);
    bool overflow = false;
    // Clamped at both ends, so a negative DataSize or one beyond the bytes held in Value cannot
    // stretch the span.
    const std::size_t source_size =
        std::min(static_cast<std::size_t>(std::max(constant->DataSize, 0)), constant->Value.size());
    ConvertConstantValue(constant->DataType,
                         std::span<const std::uint8_t>(constant->Value.data(), source_size),
                         reference.DataType, overflow, converted, reference.Scale);
    ReserveValue(*constant, static_cast<std::int32_t>(size));
    std::copy_n(converted.begin(), size, constant->Value.begin());
    if (overflow) constant->ValueConverted = 1;
  }
  // Overwritten after the conversion, which still needs the constant's old DataType.
  constant->DataType = reference.DataType;
  constant->SubType = reference.SubType;
  constant->DataSize = reference.DataSize;
  constant->Scale = reference.Scale;
  return constant;
}

std::unique_ptr<TExpToken> ReduceExpression(TExpToken* node, const TEvaluationContext& context,
                                            bool case_option, bool no_partial_option) {
  Reducer reducer(node, context, case_option, no_partial_option);
  return reducer.Run(node);
}

bool IsTrailingWildcardPattern(std::string_view pattern, std::string_view wildcard,
                               char escape) {
  if (pattern.empty() || wildcard.empty()) return false;
  const char w = wildcard.front();
  const std::size_t n = pattern.size();
  // A pattern that opens with the wildcard qualifies if it holds nothing else: %% does, %a% does
  // not. When the wildcard is its own escape, the rules below decide instead.
  if (pattern.front() == w && w != escape) {
    return std::all_of(pattern.begin(), pattern.end(), [w](char c) { return c == w; });
  }
  const auto escaped = [&](std::size_t i) {
    return escape != '\0' && i >= 1 && pattern[i - 1] == escape;
  };
  std::size_t i = pattern.find(w);
  if (i == std::string_view::npos) return false;
  if (i == n - 1) return n <= 2 || !escaped(i);
  while (true) {
    // A wildcard before the last one must be followed by another or be escaped. In a!%b% with
    // escape '!', the % at 2 is escaped and the next, at 4, is last and follows b, so the answer
    // is true; a%b% fails at its % at 1.
    const bool skippable = (i + 1 < n && pattern[i + 1] == w) || (i >= 2 && escaped(i));
    if (!skippable) return false;
    const std::size_t next = pattern.find(w, i + 1);
    if (next == std::string_view::npos) return false;
    if (next == n - 1) return !(next <= 1 || escaped(next));
    i = next;
  }
}

}  // namespace dbe
