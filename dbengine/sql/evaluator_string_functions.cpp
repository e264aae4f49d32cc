// String functions of the evaluator. Results are sized from the texts they hold, so a result's
// buffer follows the data rather than the longest value its type could take.
#include <algorithm>
#include <cstring>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/sql_string_functions.h"
#include "dbengine/sql/evaluator_functions.h"
#include "dbengine/sql/expression_operators.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {
namespace {

// A string result of this many characters or more is refused: it could only come from
// REPEAT or REPLACE multiplying a text, and would exhaust memory. The refusal is an execution
// error of the statement (or filter) that asked for it.
constexpr std::int64_t kMaxResultLength = std::int64_t{1} << 28;

// Has to run before a buffer is reserved: lengths are computed in 64 bits, and staying below 2^28
// is what lets length + 1 be narrowed to 32 bits.
void CheckResultLength(std::int64_t length) {
  if (length >= kMaxResultLength) {
    RaiseEvaluationError(LEDRA_SQLEXEC, "String expression result too long");
  }
}

// The text as the result, NULL when empty.
void SetTextResult(TExpToken& node, std::string_view text) {
  SetNodeText(node, text);
  node.IsNull = text.empty() ? 1 : 0;
}

// A missing argument counts as 0.
std::int32_t CountArgument(const TExpToken* argument) {
  return argument == nullptr ? 0 : IntegerArgumentValue(argument->DataType, argument->Value);
}

// The node's code is left for MapCaseOfValue to read, so UPPER and LOWER share this path.
void EvaluateCaseMapping(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* source = EvaluatedArgument(node, 0, context);
  if (source != nullptr) MapCaseOfValue(node, *source, context.Locale);
}

// Positions count from 1. For SUBSTRING of "abcdef" from 3 for 2, four characters remain from the
// start, the length cuts that to 2, and the result is "cd".
void EvaluateSubstring(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* source = EvaluatedArgument(node, 0, context);
  const TExpToken* start_node = EvaluatedArgument(node, 1, context);
  if (source == nullptr || start_node == nullptr) return;
  const std::string_view text = NodeText(*source);
  // A start below 1 is moved to 1, and the length is then counted from there, not from the
  // position asked for.
  const std::int64_t start = std::max<std::int64_t>(CountArgument(start_node), 1);
  std::int64_t count = static_cast<std::int64_t>(text.size()) - start + 1;
  if (node.ArgumentCount() > 2) {
    const TExpToken* length_node = EvaluatedArgument(node, 2, context);
    if (length_node != nullptr) count = std::min<std::int64_t>(count, CountArgument(length_node));
  }
  // Covers a start past the end (6 characters from 9 leaves -2) and a length of zero or less. It
  // also keeps a negative count from becoming a huge unsigned one in substr, and gives NULL.
  if (count <= 0) {
    SetTextResult(node, {});
    return;
  }
  SetTextResult(node, text.substr(static_cast<std::size_t>(start - 1),
                                  static_cast<std::size_t>(count)));
}

// The arguments are the searched text, its replacement and the subject, in that order, while
// evaluation runs from the last to the first.
void EvaluateReplace(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* subject = EvaluatedArgument(node, 2, context);
  const TExpToken* replacement = EvaluatedArgument(node, 1, context);
  const TExpToken* search = EvaluatedArgument(node, 0, context);
  if (subject == nullptr || replacement == nullptr || search == nullptr) return;
  const std::string_view s = NodeText(*subject);
  const std::string_view find = NodeText(*search);
  const std::string_view with = NodeText(*replacement);
  // An empty search text matches nothing that could be replaced, and equal texts would change
  // nothing, so the subject is returned as it is, or NULL when empty.
  if (find == with || find.empty()) {
    SetTextResult(node, s);
    return;
  }
  // The length is worked out first so that the limit is checked before memory is reserved.
  // Replacing "a" by "bb" in "aXa" gives 5 characters and a buffer of 6, the extra byte being for
  // the terminator.
  const std::int64_t length = StrReplacedLength(find, with, s);
  CheckResultLength(length);
  ReserveValue(node, static_cast<std::int32_t>(length + 1));
  StrReplaceAll(find, with, s, std::span<std::uint8_t>(node.Value.data(),
                                                       static_cast<std::size_t>(length + 1)));
  node.IsNull = length == 0 ? 1 : 0;
}

void EvaluateSearch(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* sub = EvaluatedArgument(node, 0, context);
  const TExpToken* subject = EvaluatedArgument(node, 1, context);
  if (sub == nullptr || subject == nullptr) return;
  std::int32_t found = 0;
  // A NULL subject gives 0, not NULL, for both functions.
  if (subject->IsNull == 0) {
    found = node.Code == kCodePosition ? StrPosition(NodeText(*sub), NodeText(*subject))
                                       : StrOccurrences(NodeText(*sub), NodeText(*subject));
  }
  WriteWholeAs(node, found);
}

void EvaluateTrim(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* source = EvaluatedArgument(node, 1, context);
  if (source == nullptr) return;
  // The trim character is the parser's constant; it is not evaluated.
  const TExpToken* character = node.GetArgument(0);
  const std::string_view trim_text =
      character == nullptr ? std::string_view{} : NodeText(*character);
  // The value is taken over before trimming so that a NULL source, or one with no trim character,
  // already has its type, scale and flag in the node.
  TakeOverValue(node, *source);
  if (node.IsNull != 0 || trim_text.empty()) {
    // An empty text becomes NULL on this path as well, to match what SetTextResult does after
    // trimming.
    if (node.IsNull == 0 && NodeText(node).empty()) node.IsNull = 1;
    return;
  }
  // Only the first character of the trim text counts.
  const char c = trim_text.front();
  std::string_view text = NodeText(node);
  // Each test excludes the opposite code, so TRIM BOTH passes through both loops. A text made up
  // of the trim character alone ends empty and therefore NULL.
  if (node.Code != kCodeTrimTrailing) {
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
  }
  if (node.Code != kCodeTrimLeading) {
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
  }
  SetTextResult(node, text);
}

void EvaluateLength(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* source = EvaluatedArgument(node, 0, context);
  if (source == nullptr) return;
  // The length of NULL is 0, not NULL. The size is taken in bytes.
  WriteWholeAs(node, source->IsNull != 0 ? 0 : static_cast<std::int64_t>(NodeText(*source).size()));
}

void EvaluateLeftRight(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* source = EvaluatedArgument(node, 0, context);
  const TExpToken* count_node = EvaluatedArgument(node, 1, context);
  if (source == nullptr || count_node == nullptr) return;
  const std::string_view text = NodeText(*source);
  // A negative count is raised to 0 before the cast, which would otherwise make it huge, and then
  // limited to the text's size. RIGHT of "hello" by 2 starts at 5 - 2 = 3 and gives "lo"; a count
  // of 0 gives NULL.
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(CountArgument(count_node), 0)),
                            text.size());
  SetTextResult(node, node.Code == kCodeLeft ? text.substr(0, count)
                                             : text.substr(text.size() - count));
}

void EvaluateRepeat(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* source = EvaluatedArgument(node, 0, context);
  const TExpToken* count_node = EvaluatedArgument(node, 1, context);
  if (source == nullptr || count_node == nullptr) return;
  const std::string_view text = NodeText(*source);
  const std::int64_t count = std::max(CountArgument(count_node), 0);
  // The product is formed in 64 bits, so it reaches the length check without wrapping. "ab" three
  // times gives 6 characters in a buffer of 7, copied to offsets 0, 2 and 4, with the terminator
  // at 6.
  const std::int64_t length = count * static_cast<std::int64_t>(text.size());
  CheckResultLength(length);
  ReserveValue(node, static_cast<std::int32_t>(length + 1));
  // The test for an empty text avoids running through a large count with nothing to copy.
  for (std::int64_t i = 0; i < count && !text.empty(); ++i) {
    std::memcpy(node.Value.data() + i * static_cast<std::int64_t>(text.size()), text.data(),
                text.size());
  }
  node.Value[static_cast<std::size_t>(length)] = 0;
  node.IsNull = length == 0 ? 1 : 0;
}

void EvaluateConcat(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* left = EvaluatedArgument(node, 0, context);
  const TExpToken* right = EvaluatedArgument(node, 1, context);
  if (left == nullptr || right == nullptr) return;
  // The scale is cleared before the operator writes its result into the node. CONCAT is computed
  // as an addition, so its handling of NULL is that of the operator.
  node.Scale = 0;
  ApplyBinaryOperator(kCodeAdd, *left, *right, node, context.Locale);
}

}  // namespace

// The value is copied first and then changed in the node's own buffer, so the argument keeps its
// case. A value that is not textual stays as taken over.
void MapCaseOfValue(TExpToken& node, const TExpToken& source, std::uint32_t locale) {
  TakeOverValue(node, source);
  if (!IsTextual(node)) return;
  const std::size_t length = NodeText(node).size();
  // The mapping is given only a pointer and finds the end by the terminator; without one inside
  // the buffer it would run past the end, so the text is left unmapped.
  if (length >= node.Value.size()) return;  // not terminated within the buffer
  char* text = reinterpret_cast<char*>(node.Value.data());
  if (node.Code == kCodeUpper) {
    UpperCaseLocale(locale, text);
  } else {
    LowerCaseLocale(locale, text);
  }
}

// True means that the code is of this family, not that a result was written: the functions return
// early when a required argument is missing and leave the node as it was.
bool EvaluateStringFunction(TExpToken& node, const TEvaluationContext& context) {
  switch (node.Code) {
    case kCodeUpper:
    case kCodeLower: EvaluateCaseMapping(node, context); break;
    case kCodeSubstring: EvaluateSubstring(node, context); break;
    case kCodeReplace: EvaluateReplace(node, context); break;
    case kCodePosition:
    case kCodeOccurs: EvaluateSearch(node, context); break;
    case kCodeTrimLeading:
    case kCodeTrimTrailing:
    case kCodeTrimBoth: EvaluateTrim(node, context); break;
    case kCodeLength: EvaluateLength(node, context); break;
    case kCodeLeft:
    case kCodeRight: EvaluateLeftRight(node, context); break;
    case kCodeRepeat: EvaluateRepeat(node, context); break;
    case kCodeConcat: EvaluateConcat(node, context); break;
    default: return false;
  }
  return true;
}

}  // namespace dbe
