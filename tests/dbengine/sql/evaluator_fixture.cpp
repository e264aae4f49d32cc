/*
 * Prepares a record of known column values, evaluates expression texts against it and renders the
 * results as strings. Evaluate builds the tree, keeps it in tree_ and computes it over record_;
 * ValueText then formats the root node by its data type. ExpectValues runs whole tables of cases
 * through that path.
 */
#include "evaluator_fixture.h"

#include <charconv>
#include <cstdio>

#include "dbengine/sql/node_values.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/time_stamp.h"

namespace dbe::testing {

// NULL is tested first, since the bytes of a NULL node are no value to print.
std::string ValueText(const TExpToken& node) {
  if (node.IsNull != 0) return "NULL";
  char buffer[64] = {};
  switch (node.DataType) {
    case kDataTypeString: return std::string(NodeText(node));
    case kDataTypeBlob: return std::string(NodeText(node));
    case kDataTypeBoolean: return ReadWord(node) != 0 ? "TRUE" : "FALSE";
    case kDataTypeSmallInt:
    case kDataTypeWord:
    case kDataTypeInteger:
    case kDataTypeLargeInt: return std::to_string(ReadWhole(node));
    case kDataTypeFloat: {
      // to_chars writes no terminator, so the returned end pointer sets the length of the string.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, ReadFloat(node)).ptr;
      return std::string(buffer, end);
    }
    case kDataTypeTimestamp: {
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, ReadFloat(node)).ptr;
      return "ts:" + std::string(buffer, end);
    }
    case kDataTypeBcd: {
      const classlib::Currency c = ReadCurrency(node);
      // The sign is printed apart from the digits because the whole part may be zero: -5000 stands
      // for -0.5, and -5000 / 10000 is 0, which would lose the minus.
      const classlib::Currency magnitude = c < 0 ? -c : c;
      std::snprintf(buffer, sizeof buffer, "%s%lld.%04lld", c < 0 ? "-" : "",
                    static_cast<long long>(magnitude / 10000),
                    static_cast<long long>(magnitude % 10000));
      return buffer;
    }
    case kDataTypeDate: {
      int year = 0, month = 0, day = 0;
      classlib::DecodeDate(classlib::TimeStampToDateTime({0, ReadInteger(node)}), year, month,
                           day);
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
      return buffer;
    }
    case kDataTypeTime: return "t:" + std::to_string(ReadInteger(node));
    default: return "type " + std::to_string(node.DataType);
  }
}

std::int32_t DayNumber(int year, int month, int day) {
  return classlib::DateTimeToTimeStamp(classlib::EncodeDate(year, month, day)).Date;
}

// Includes NULLs, a zero and the upper limits of several integer widths, so expressions can reach
// the edges of a type. Cases depend on these values, so changing one changes their expected
// results.
EvaluatorTest::EvaluatorTest() {
  record_.SetBoolean(Field("Active"), true);
  record_.SetNull(Field("c"));
  record_.SetText(Field("Name"), "Smith");
  record_.SetText(Field("Notes"), "note text");
  record_.SetWhole(Field("SmallIntColumn"), -7, 2);
  record_.SetWhole(Field("W"), 65535, 2);
  record_.SetWhole(Field("IntegerColumn"), 2147483647, 4);
  record_.SetWhole(Field("a"), 7, 4);
  record_.SetNull(Field("x"));
  record_.SetWhole(Field("Hits"), 0, 4);
  record_.SetWhole(Field("Big"), 9223372036854775807, 8);
  record_.SetFloat(Field("Ratio"), 2.5);
  // Currency counts ten-thousandths, so 123400 is 12.34.
  record_.SetCurrency(Field("Amount"), 123400, 2);
  record_.SetWhole(Field("D1"), DayNumber(2021, 1, 1), 4);
  record_.SetNull(Field("D2"));
  record_.SetWhole(Field("Tm"), 3600000, 4);
  // Day number times the milliseconds of a day, plus twelve hours: noon on 2021-01-01.
  record_.SetFloat(Field("Stamp"), DayNumber(2021, 1, 1) * 86400000.0 + 43200000.0);
  record_.SetWhole(Field("Bin"), 0x0102030405060708, 8);
}

void EvaluatorTest::ExpectValues(std::initializer_list<ValueCase> cases) {
  for (const ValueCase& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Value(row.text), row.expected);
  }
}

TExpToken& EvaluatorTest::Evaluate(std::string_view text, bool rewrite) {
  // tree_ owns the result, so the returned reference is valid only until the next Evaluate
  // replaces the tree.
  tree_ = Verified(text, rewrite);
  EvaluateExpression(*tree_, &record_, nullptr, &TColumnRecord::FillColumn, 0);
  return *tree_;
}

}  // namespace dbe::testing
