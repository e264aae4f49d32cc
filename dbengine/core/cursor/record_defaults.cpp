// A new record's values: every field NULL, then each field's default text converted by its
// data type (the "CURRENT_..." words give the moment of the call).
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/files/os_queries.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/sql_literals.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/convert_error.h"
#include "platform/classlib/date_time.h"

namespace dbe {
namespace {

// Ignores case, so a default of "current_date" is taken as the keyword as well.
bool Is(const std::string& text, const char* word) { return CompareIgnoreCase(text, word) == 0; }

// Each date or time type knows its own keywords: a date field CURRENT_DATE, a time field
// CURRENT_TIME, a timestamp all three. Text that matches none of them goes to the SQL literal
// parser of the field's type.
classlib::TDateTime DefaultDateTime(const TFieldDescriptor& field) {
  const std::string& text = field.DefaultValue;
  const bool now = Is(text, "CURRENT_TIMESTAMP");
  const bool today = Is(text, "CURRENT_DATE");
  const bool time_now = Is(text, "CURRENT_TIME");
  switch (field.DataType) {
    case kDataTypeDate:
      return today ? classlib::Date() : SQLStrToDate(text);
    case kDataTypeTime:
      return time_now ? classlib::Now() : SQLStrToTime(text);
    default:
      if (now) return classlib::Now();
      if (today) return classlib::Date();
      if (time_now) {
        const classlib::TDateTime moment = classlib::Now();
        return moment - classlib::Date();  // the time of day on day zero
      }
      return SQLStrToDateTime(text);
  }
}

// The stored value of the default; empty for a type without a default form (zero-filled).
std::vector<std::uint8_t> DefaultValueBytes(const TFieldDescriptor& field) {
  const std::string& text = field.DefaultValue;
  std::vector<std::uint8_t> value(static_cast<std::size_t>(field.PhysicalSize), 0);
  switch (field.DataType) {
    case kDataTypeString: {
      const std::string chosen = Is(text, "CURRENT_GUID") ? NewGuidStr() : text;
      // Replaces the zero-filled buffer, so the length here is that of the text plus its
      // terminating zero and not PhysicalSize: "abc" gives 4 bytes.
      value.assign(chosen.begin(), chosen.end());
      value.push_back(0);
      break;
    }
    case kDataTypeDate:
    case kDataTypeTime:
    case kDataTypeTimestamp:
      StoreDateTimeValue(value, field.DataType, DefaultDateTime(field));
      break;
    case kDataTypeBoolean:
      WriteUInt16LE(SQLStrToBoolean(text) ? 1 : 0, value);
      break;
    case kDataTypeSmallInt:
      WriteInt16LE(static_cast<std::int16_t>(DecimalIntegerText(text)), value);
      break;
    case kDataTypeWord:
      WriteUInt16LE(static_cast<std::uint16_t>(DecimalIntegerText(text)), value);
      break;
    case kDataTypeInteger:
      WriteInt32LE(static_cast<std::int32_t>(DecimalIntegerText(text)), value);
      break;
    case kDataTypeLargeInt:
      WriteInt64LE(DecimalIntegerText(text), value);
      break;
    case kDataTypeFloat:
      WriteDoubleLE(SQLStrToFloat(text), value);
      break;
    case kDataTypeBcd: {
      // The record as the class library lays it out: precision, sign and places, digits.
      const classlib::TBcd bcd = CurrencyToBcd(field.Scale, SQLStrToCurrency(text));
      // Guards the copy below, which writes two leading bytes and then all of Fraction into a
      // buffer sized from the field's PhysicalSize.
      if (value.size() < 2 + bcd.Fraction.size()) throw std::out_of_range("BCD field too small");
      value[0] = bcd.Precision;
      value[1] = bcd.SignSpecialPlaces;
      std::copy(bcd.Fraction.begin(), bcd.Fraction.end(), value.begin() + 2);
      break;
    }
    default:
      break;
  }
  return value;
}

}  // namespace

// Strict whole-text conversion, used for integer defaults here and for integer limits in
// CompareWithLimit. std::stoll skips leading blanks and takes a sign, so " 12" and "+12" pass,
// while "12 ", "12x" and an empty text raise EConvertError.
std::int64_t DecimalIntegerText(const std::string& text) {
  std::size_t used = 0;
  std::int64_t value = 0;
  // Text without digits and values beyond 64 bits make stoll throw invalid_argument or
  // out_of_range. Both are logic_error, so they end in the same EConvertError as trailing
  // characters.
  try {
    value = std::stoll(text, &used, 10);
  } catch (const std::logic_error&) {
    used = 0;
  }
  // stoll stops quietly at the first character it can't use: "12x" gives used 2 against a size of
  // 3 and is refused.
  if (used == 0 || used != text.size()) {
    throw classlib::EConvertError("'" + text + "' is not a valid integer value");
  }
  return value;
}

// Clears no more than the shorter of buffer and record, so bytes after the record in a longer
// buffer keep their values.
void TDataCursor::ClearRecordBuffer(std::span<std::uint8_t> record) const {
  const std::size_t size = std::min(record.size(), static_cast<std::size_t>(GetRecordSize()));
  std::fill_n(record.begin(), size, std::uint8_t{0});
}

// The clearing comes first because fields skipped below must still be left zeroed, and because a
// cursor that isn't active gets a cleared record without defaults.
void TDataCursor::InitRecord(std::span<std::uint8_t> record) {
  ClearRecordBuffer(record);
  if (!Active()) return;
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    if (field.DefaultValue.empty() || field.DataType == kDataTypeBlob) continue;
    // An auto-increment field stays cleared even if it carries a default text.
    if (field.DataType == kDataTypeInteger && field.SubType == kSubTypeAutoInc) continue;
    const std::vector<std::uint8_t> value = DefaultValueBytes(field);
    PutTableField(field.FieldNumber, record, std::span<const std::uint8_t>(value));
  }
}

}  // namespace dbe
