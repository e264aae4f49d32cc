// How a cursor gets the value of a computed field: the expression evaluator of the query
// language implements this and is connected to the cursors that carry computed fields. The
// cursor asks for each computed field of a record after it was loaded or a stored field was
// written; no evaluator means no computed field can be had.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

class TDataCursor;

class TComputedFieldEvaluator {
 public:
  virtual ~TComputedFieldEvaluator() = default;
  // The field's value over the record (its stored form, FieldValueBytes long), or nothing for
  // NULL. locale: the table's, for text comparisons inside the expression.
  virtual std::optional<std::vector<std::uint8_t>> Evaluate(const TDataCursor& cursor,
                                                            const TFieldDescriptor& field,
                                                            std::span<const std::uint8_t> record,
                                                            std::uint32_t locale) = 0;
};

}  // namespace dbe
