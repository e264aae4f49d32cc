// TColumnRecord: one record's field values held in memory, by field number, and the column
// callback that hands them to the evaluator. It serves owners without a cursor (in-memory rows,
// tests, benchmarks) the way a cursor serves its record buffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dbengine/sql/exp_token.h"
#include "platform/classlib/currency.h"

namespace dbe {

struct TColumnValue {
  bool IsNull = true;
  // The value in its type's encoding; texts without their terminator.
  std::vector<std::uint8_t> Bytes;
};

class TColumnRecord {
 public:
  // Every field NULL.
  explicit TColumnRecord(std::size_t field_count = 0) : values_(field_count) {}

  // Setters by 1-based field number; the record grows to hold the field.
  void SetNull(std::int16_t field_no);
  void SetText(std::int16_t field_no, std::string_view text);
  void SetWhole(std::int16_t field_no, std::int64_t value, std::size_t width);
  void SetBoolean(std::int16_t field_no, bool value);
  void SetFloat(std::int16_t field_no, double value);  // also a timestamp's milliseconds
  void SetCurrency(std::int16_t field_no, classlib::Currency value, int scale);

  // The value of the field; a NULL value for a number outside the record.
  const TColumnValue& Value(std::int16_t field_no) const;

  // The evaluator's column callback: owner is unused, record a TColumnRecord. The node gets the
  // field's value (NULL as zero bytes), and texts their length plus one as DataSize.
  static void FillColumn(void* owner, const void* record, TExpToken& column);

 private:
  TColumnValue& Slot(std::int16_t field_no);
  std::vector<TColumnValue> values_;
};

}  // namespace dbe
