// TResultAppends: the rows a canned result's generation appends to its result table, many to
// one write operation: the table's pages are then kept once per batch for a rollback instead of
// once per row. A failure rolls the result table back to the last finished batch.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dbengine/core/engine/table_write_operation.h"

namespace dbe {

class TDataCursor;

class TResultAppends {
 public:
  // Rows per write operation: bounds what a batch keeps for its rollback.
  static constexpr std::int32_t kBatchRows = 256;

  explicit TResultAppends(TDataCursor& result) : result_(result) {}

  void Append(std::span<std::uint8_t> record);
  // Ends the batch under way; before any other change of the result table.
  void Finish();

 private:
  TDataCursor& result_;
  std::optional<TTableWriteOperation> batch_;
  std::int32_t rows_ = 0;
};

}  // namespace dbe
