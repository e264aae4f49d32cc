// The constraints of a record's fields: required values and inclusive minimum and maximum
// texts, compared by data type in the stored forms.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/sql_literals.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

template <typename T>
int OrderOf(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// -1, 0 or 1 as the stored value lies below, at or above the limit text; 0 for types without an
// order here (they always pass).
int CompareWithLimit(const TFieldDescriptor& field, std::span<const std::uint8_t> value,
                     const std::string& limit, std::uint32_t locale) {
  std::vector<std::uint8_t> bound(value.size(), 0);
  switch (field.DataType) {
    case kDataTypeString: {
      const auto* text = reinterpret_cast<const char*>(value.data());
      return CompareLocaleText(locale, std::string(text, ::strnlen(text, value.size())), limit,
                               false, 0);
    }
    case kDataTypeDate:
    case kDataTypeTime:
      StoreDateTimeValue(bound, field.DataType,
                         field.DataType == kDataTypeDate ? SQLStrToDate(limit)
                                                         : SQLStrToTime(limit));
      return OrderOf(ReadInt32LE(value), ReadInt32LE(bound));
    case kDataTypeTimestamp:
      StoreDateTimeValue(bound, field.DataType, SQLStrToDateTime(limit));
      return OrderOf(ReadDoubleLE(value), ReadDoubleLE(bound));
    case kDataTypeBoolean: {
      // TRUE orders below FALSE.
      const int rank = ReadUInt16LE(value) != 0 ? 0 : 1;
      return OrderOf(rank, SQLStrToBoolean(limit) ? 0 : 1);
    }
    case kDataTypeSmallInt:
      return OrderOf<std::int64_t>(ReadInt16LE(value), DecimalIntegerText(limit));
    case kDataTypeWord:
      return OrderOf<std::int64_t>(ReadUInt16LE(value), DecimalIntegerText(limit));
    case kDataTypeInteger:
      return OrderOf<std::int64_t>(ReadInt32LE(value), DecimalIntegerText(limit));
    case kDataTypeLargeInt:
      return OrderOf<std::int64_t>(ReadInt64LE(value), DecimalIntegerText(limit));
    case kDataTypeFloat:
      return OrderOf(ReadDoubleLE(value), SQLStrToFloat(limit));
    default:
      return 0;
  }
}

}  // namespace

void TDataCursor::CheckConstraints(std::span<const std::uint8_t> record) const {
  std::vector<std::uint8_t> value;
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    if (!field.Required && field.MinValue.empty() && field.MaxValue.empty()) continue;
    value.assign(static_cast<std::size_t>(field.PhysicalSize) + 1, 0);
    const bool null = GetTableField(field.FieldNumber, record, value);
    if (field.Required && null) RaiseError(LEDRA_REQDERR, field.Name);
    // An empty string is NULL and still has to meet a minimum.
    if (null && field.DataType != kDataTypeString) continue;
    if (!field.MinValue.empty() && CompareWithLimit(field, value, field.MinValue, locale_) < 0) {
      RaiseError(LEDRA_MINVALERR, field.Name);
    }
    if (!field.MaxValue.empty() && CompareWithLimit(field, value, field.MaxValue, locale_) > 0) {
      RaiseError(LEDRA_MAXVALERR, field.Name);
    }
  }
}

}  // namespace dbe
