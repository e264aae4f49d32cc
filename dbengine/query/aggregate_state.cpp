/*
 * Folds the values of one aggregate column into a single result. The constructor types both tokens
 * from the column, Add takes one argument per call, and Finish turns what was gathered into the
 * value it returns. Sums, averages, minima and maxima build up in value_ itself, a standard
 * deviation in two running sums, a list in text. Finish divides an average in place, so it must
 * run once, after the last Add.
 */
#include "dbengine/query/aggregate_state.h"

#include <cmath>

#include "dbengine/sql/assign_converted_value.h"
#include "dbengine/sql/expression_operators.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

void GiveType(TExpToken& node, const TResultField& column) {
  node.Kind = kKindConstant;
  node.DataType = column.ResultType;
  node.SubType = column.ResultSubType;
  node.Scale = column.ResultScale;
  // At least 8 bytes, whatever the column's size, so that an 8-byte number fits.
  node.SetDataSize(std::max<std::int32_t>(column.ResultSize, 8));
  SetNull(node);
}

double AsFloat(const TExpToken& node) {
  switch (node.DataType) {
    case kDataTypeFloat:
    case kDataTypeTimestamp: return ReadFloat(node);
    case kDataTypeBcd: return static_cast<double>(ReadCurrency(node)) / classlib::kCurrencyScale;
    default: return static_cast<double>(ReadWhole(node));
  }
}

}  // namespace

// Only a pointer to the column is kept, so the column must outlive the state.
TAggregateState::TAggregateState(const TResultField& column) : column_(&column) {
  GiveType((*value_), column);
  GiveType((*work_), column);
}

void TAggregateState::Add(const TExpToken* argument, std::uint32_t locale) {
  const TAggregateKind kind = column_->AggregateKind;
  if (kind == kAggregateCount) {
    // With CountStar a missing or NULL argument still counts; otherwise only non-NULL ones do.
    if (column_->CountStar || (argument != nullptr && argument->IsNull == 0)) ++count_;
    return;
  }
  if (argument == nullptr || argument->IsNull != 0) return;
  switch (kind) {
    case kAggregateSum:
    case kAggregateRunSum:
    case kAggregateAvg:
      ++count_;
      if (!has_value_) {
        AssignConvertedValue((*value_), *argument);
      } else {
        AssignConvertedValue((*work_), *argument);
        // The sum goes into a token of its own, typed like the running value, so neither operand
        // is overwritten while it is being read.
        TExpToken total;
        total.Kind = kKindConstant;
        total.DataType = (*value_).DataType;
        total.SubType = (*value_).SubType;
        total.Scale = (*value_).Scale;
        total.SetDataSize((*value_).DataSize);
        ApplyBinaryOperator(kCodeAdd, (*value_), (*work_), total, locale);
        (*value_).AssignValue(total);
      }
      break;
    case kAggregateMin:
    case kAggregateMax:
      // The comparison is strict, so among equal values the first one stays.
      if (!has_value_ ||
          CompareValues(kind == kAggregateMin ? kCodeLess : kCodeGreater, *argument, (*value_),
                        locale) == TCompareOutcome::kTrue) {
        AssignConvertedValue((*value_), *argument);
      }
      break;
    case kAggregateStdDev: {
      const double x = AsFloat(*argument);
      ++count_;
      sum_ += x;
      sum_of_squares_ += x * x;
      break;
    }
    case kAggregateList:
      // The test is on has_value_, not on the text: an empty first value followed by "a" with
      // separator "," gives ",a".
      if (has_value_) list_ += column_->ListSeparator;
      list_ += NodeText(*argument);
      break;
    default:
      break;
  }
  has_value_ = true;
}

const TExpToken& TAggregateState::Finish() {
  const TAggregateKind kind = column_->AggregateKind;
  if (kind == kAggregateCount) {
    (*value_).IsNull = 0;
    WriteWholeAs((*value_), count_);
    return (*value_);
  }
  // Without a single non-NULL argument the result is NULL, whereas a count above gives 0.
  if (!has_value_) {
    SetNull((*value_));
    return (*value_);
  }
  switch (kind) {
    case kAggregateAvg:
      if (count_ > 0) {
        switch ((*value_).DataType) {
          case kDataTypeFloat:
          case kDataTypeTimestamp:
            WriteFloat((*value_), ReadFloat((*value_)) / static_cast<double>(count_));
            break;
          case kDataTypeBcd: {
            // The division works on the scaled integer and rounds halves away from zero: a stored
            // total of 10001 over 2 values gives 5001.
            const classlib::Currency total = static_cast<classlib::Currency>(std::llround(
                static_cast<double>(ReadCurrency((*value_))) / static_cast<double>(count_)));
            WriteCurrency((*value_), total, (*value_).Scale);
            break;
          }
          default:
            // Whole numbers divide without a fraction: a total of 7 over 2 values gives 3.
            WriteWholeAs((*value_), ReadWhole((*value_)) / count_);
            break;
        }
      }
      break;
    case kAggregateStdDev: {
      (*value_).IsNull = 0;
      const double n = static_cast<double>(count_);
      const double mean_square = count_ == 0 ? 0 : sum_ * sum_ / n;
      // Sample deviation, dividing by n - 1: for 2 and 4 the sums are 6 and 20, so (20 - 18) / 1 =
      // 2 and the result is about 1.414. A single value gives 0 rather than a division by zero,
      // and the max keeps a rounding error below zero out of the square root.
      WriteFloat((*value_), count_ <= 1 ? 0.0
                                     : std::sqrt(std::max(0.0, (sum_of_squares_ - mean_square) /
                                                                   (n - 1))));
      break;
    }
    case kAggregateList:
      (*value_).DataType = kDataTypeString;
      (*value_).SubType = kSubTypeNone;
      (*value_).IsNull = 0;
      SetNodeText((*value_), list_);
      break;
    default:
      break;
  }
  return (*value_);
}

}  // namespace dbe
