// Function dispatch of the evaluator, with the conditionals, CAST, the date and time functions
// and the engine-bound functions; string and numeric functions have files of their own.
#include "dbengine/sql/evaluator_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dbengine/core/files/os_queries.h"
#include "dbengine/core/values/sql_date_parts.h"
#include "dbengine/sql/assign_converted_value.h"
#include "dbengine/sql/expression_host.h"
#include "dbengine/sql/expression_operators.h"
#include "dbengine/sql/node_values.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/time_stamp.h"

namespace dbe {
namespace {

// A NULL condition counts as false, so IF takes its third argument.
bool IsTrue(const TExpToken& node) { return node.IsNull == 0 && ReadWord(node) != 0; }

// Evaluates the argument and assigns its value converted to the node's type.
void AssignArgument(TExpToken& node, std::int32_t index, const TEvaluationContext& context) {
  // When the call has no such argument, the node keeps what it held.
  const TExpToken* argument = EvaluatedArgument(node, index, context);
  if (argument != nullptr) AssignConvertedValue(node, *argument);
}

void EvaluateCoalesce(TExpToken& node, const TEvaluationContext& context) {
  for (std::int32_t i = 0; i < node.ArgumentCount(); ++i) {
    // Arguments are evaluated one at a time up to the first that is not NULL: COALESCE(NULL, 5, 7)
    // assigns 5 and leaves the 7 unevaluated.
    const TExpToken* argument = EvaluatedArgument(node, i, context);
    if (argument != nullptr && argument->IsNull == 0) {
      AssignConvertedValue(node, *argument);
      return;
    }
  }
  SetNull(node);
}

void EvaluateNullIf(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* a0 = EvaluatedArgument(node, 0, context);
  const TExpToken* a1 = EvaluatedArgument(node, 1, context);
  if (a0 == nullptr || a1 == nullptr) return;
  // A third argument, where the node has one, serves as a work node that receives the comparison's
  // boolean result. Without it the operands are compared directly.
  TExpToken* work = node.GetArgument(2);
  bool equal = false;
  if (work != nullptr) {
    work->IsNull = 0;
    ApplyBinaryOperator(kCodeEqual, *a0, *a1, *work, context.Locale);
    equal = ReadWord(*work) != 0;
  } else {
    // Only a definite match counts as equal; any other outcome keeps the first argument's value.
    equal = CompareValues(kCodeEqual, *a0, *a1, context.Locale) == TCompareOutcome::kTrue;
  }
  if (equal) {
    SetNull(node);
  } else {
    // The value is taken with its own type and without conversion, unlike the other conditionals,
    // which convert to the node's type.
    TakeOverValue(node, *a0);
  }
}

// Conditions and results are two parallel lists, matched by index. Conditions are tested in order
// and the first true one decides, so later conditions and the results of the other branches are
// not evaluated.
void EvaluateCase(TExpToken& node, const TEvaluationContext& context) {
  TExpToken* when_list = node.GetArgument(0);
  TExpToken* then_list = node.GetArgument(1);
  if (when_list == nullptr || then_list == nullptr) return;
  const std::int32_t whens = when_list->ArgumentCount();
  for (std::int32_t i = 0; i < whens; ++i) {
    const TExpToken* condition = EvaluatedArgument(*when_list, i, context);
    if (condition != nullptr && ReadWord(*condition) != 0) {
      const TExpToken* result = EvaluatedArgument(*then_list, i, context);
      if (result != nullptr) AssignConvertedValue(node, *result);
      return;
    }
  }
  // One result more than there are conditions means an ELSE: with 2 conditions and 3 results, the
  // result at index 2 is the ELSE.
  if (then_list->ArgumentCount() == whens + 1) {
    const TExpToken* otherwise = EvaluatedArgument(*then_list, whens, context);
    if (otherwise != nullptr) {
      AssignConvertedValue(node, *otherwise);
      return;
    }
  }
  SetNull(node);
}

// False means only that the code belongs to another group, and lets EvaluateFunctionCall go on
// trying. A recognized code returns true even if the node was left as it was.
bool EvaluateConditional(TExpToken& node, const TEvaluationContext& context) {
  switch (node.Code) {
    case kCodeCast: AssignArgument(node, 0, context); break;
    case kCodeIf: {
      const TExpToken* condition = EvaluatedArgument(node, 0, context);
      // Only the chosen branch is evaluated, so an error that the other would raise does not
      // occur.
      if (condition != nullptr) AssignArgument(node, IsTrue(*condition) ? 1 : 2, context);
      break;
    }
    case kCodeIfNull: {
      const TExpToken* tested = EvaluatedArgument(node, 0, context);
      // Takes three arguments: the tested value, the result when it is NULL and the result when it
      // is not.
      if (tested != nullptr) AssignArgument(node, tested->IsNull != 0 ? 1 : 2, context);
      break;
    }
    case kCodeCoalesce: EvaluateCoalesce(node, context); break;
    case kCodeNullIf: EvaluateNullIf(node, context); break;
    case kCodeCase: EvaluateCase(node, context); break;
    case kCodeWhenList:
    case kCodeThenList:
      // Reached when a list node is evaluated by itself; EvaluateCase goes straight to the members
      // instead.
      for (std::int32_t i = 0; i < node.ArgumentCount(); ++i) EvaluatedArgument(node, i, context);
      break;
    default: return false;
  }
  return true;
}

bool IsAggregate(TExpCode code) {
  // Depends on the order of the codes: a code placed between the sum and the standard deviation is
  // treated as an aggregate.
  return (code >= kCodeSum && code <= kCodeStdDev) || code == kCodeList;
}

// Nothing is accumulated here: an aggregate node just takes over its argument's value for the
// current record.
bool EvaluateEngineBound(TExpToken& node, const TEvaluationContext& context) {
  const TExpCode code = node.Code;
  if (IsAggregate(code)) {
    const TExpToken* value = EvaluatedArgument(node, 0, context);
    // The second argument is evaluated for its own node's sake; its value is not used here.
    if (code == kCodeList && node.ArgumentCount() > 1) EvaluatedArgument(node, 1, context);
    if (value != nullptr) TakeOverValue(node, *value);
    return true;
  }
  switch (code) {
    case kCodeTextSearch:
    case kCodeTextOccurs: {
      const TExpToken* words = EvaluatedArgument(node, 0, context);
      const TExpToken* column = EvaluatedArgument(node, 1, context);
      if (words == nullptr || column == nullptr) return true;
      // The search is the host's work and needs a real column. With no host, or with an expression
      // in the column's place, the result is false or 0, not NULL.
      const bool bound = context.Host != nullptr && column->Kind == kKindColumn;
      if (code == kCodeTextSearch) {
        WriteBoolean(node, bound && context.Host->TextSearch(*column, NodeText(*words)));
      } else {
        WriteWholeAs(node, bound ? context.Host->TextOccurs(*column, NodeText(*words)) : 0);
      }
      return true;
    }
    case kCodeLastAutoInc:
    case kCodeIdentCurrent: {
      // Only SQL preparation binds the call to its table; unbound it gives 0.
      const bool bound = context.Host != nullptr && node.SourceTable != nullptr;
      WriteWholeAs(node, bound ? context.Host->LastAutoIncValue(node) : 0);
      return true;
    }
    case kCodeCustomFunction: EvaluateCustomFunction(node, context); return true;
    default: return false;
  }
}

bool EvaluateDateFunction(TExpToken& node, const TEvaluationContext& context) {
  switch (node.Code) {
    case kCodeCurrentDate:
      // The clock is read at every evaluation, so the value is not fixed for the whole statement
      // here.
      WriteInteger(node, classlib::DateTimeToTimeStamp(classlib::Now()).Date);
      return true;
    case kCodeCurrentTime:
      WriteInteger(node, classlib::DateTimeToTimeStamp(classlib::Now()).Time);
      return true;
    case kCodeCurrentTimestamp:
      WriteFloat(node, classlib::TimeStampToMSecs(classlib::DateTimeToTimeStamp(classlib::Now())));
      return true;
    case kCodeCurrentGuid: SetNodeText(node, NewGuidStr()); return true;
    default: break;
  }
  // Relies on the extract codes being contiguous, from the year to the millisecond.
  if (node.Code < kCodeExtractYear || node.Code > kCodeExtractMSecond) return false;
  const TExpToken* source = EvaluatedArgument(node, 0, context);
  if (source != nullptr) ExtractDateTimePart(*source, node);
  return true;
}

}  // namespace

// Evaluates the argument in place and returns the node's own child, not a copy. Evaluation runs
// again on each call, and the result is null when the node has no argument at that index.
TExpToken* EvaluatedArgument(TExpToken& node, std::int32_t index,
                             const TEvaluationContext& context) {
  TExpToken* argument = node.GetArgument(index);
  if (argument != nullptr) EvaluateExpression(*argument, context);
  return argument;
}

// Makes the node a copy of the source's value, type included, where AssignConvertedValue would
// keep the node's type.
void TakeOverValue(TExpToken& node, const TExpToken& source) {
  // Copying a node onto itself would hand memcpy overlapping ranges.
  if (&node == &source) return;
  const std::int32_t size = std::max(source.DataSize, 0);
  ReserveValue(node, size);
  // The source's buffer may be shorter than its declared size: with DataSize 10 and 6 bytes held,
  // 6 are copied and the other 4 are zeroed.
  const std::size_t count = std::min(static_cast<std::size_t>(size), source.Value.size());
  std::memcpy(node.Value.data(), source.Value.data(), count);
  std::fill(node.Value.begin() + static_cast<std::ptrdiff_t>(count),
            node.Value.begin() + static_cast<std::ptrdiff_t>(size), std::uint8_t{0});
  node.IsNull = source.IsNull;
  node.ValueConverted = source.ValueConverted;
  node.DataType = source.DataType;
  node.SubType = source.SubType;
  node.Scale = source.Scale;
}

// Each group returns false for codes it does not know, so the groups are tried in turn until one
// accepts. The last answer is dropped: a code that no group knows raises nothing here.
void EvaluateFunctionCall(TExpToken& node, const TEvaluationContext& context) {
  if (EvaluateStringFunction(node, context)) return;
  if (EvaluateNumericFunction(node, context)) return;
  if (EvaluateConditional(node, context)) return;
  if (EvaluateDateFunction(node, context)) return;
  EvaluateEngineBound(node, context);
}

void ExtractDateTimePart(const TExpToken& source, TExpToken& result) {
  if (source.IsNull != 0) {
    SetNull(result);
    return;
  }
  // Parts that the source's type does not supply stay 0, so the hour of a date is 0, and so is the
  // year of a time.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  int week = 0, day_of_week = 0, day_of_year = 0;
  const auto decode_date = [&](std::int32_t day_number) {
    const classlib::TDateTime date = classlib::TimeStampToDateTime({0, day_number});
    classlib::DecodeDate(date, year, month, day);
    week = IsoWeekOfYear(date);
    day_of_week = IsoDayOfWeek(date);
    day_of_year = DayOfYear(date);
  };
  // 3723004 milliseconds give 1 hour, 2 minutes, 3 seconds and 4 milliseconds.
  const auto decode_time = [&](std::int64_t ms) {
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
  };
  try {
    switch (source.DataType) {
      case kDataTypeDate: decode_date(ReadInteger(source)); break;
      case kDataTypeTime: decode_time(ReadInteger(source)); break;
      case kDataTypeTimestamp: {
        const classlib::TTimeStamp stamp =
            classlib::MSecsToTimeStamp(std::nearbyint(ReadFloat(source)));
        decode_date(stamp.Date);
        decode_time(stamp.Time);
        break;
      }
      // Other source types leave the result node as it was, which differs from the NULL given for
      // a bad date.
      default: return;
    }
  } catch (const classlib::Exception&) {
    SetNull(result);  // a stored value without a calendar day
    return;
  }
  // The order must follow the extract codes, as the code's distance from the year is the index: a
  // code two above it picks the week.
  const int parts[] = {year, month, week, day, day_of_week, day_of_year,
                       hour, minute, second, msec};
  const int index = result.Code - kCodeExtractYear;
  // Guards the array, since the function can also be called with a node of another code; such a
  // node is left unchanged.
  if (index < 0 || index >= 10) return;
  WriteWholeAs(result, parts[index]);
}

}  // namespace dbe
