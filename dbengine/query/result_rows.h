// TResultRows: finished rows of a canned result waiting in memory to be appended to its table
// as one batch, written out when they pass a bound and whenever the table is to be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dbe {

class TDataCursor;

class TResultRows {
 public:
  // Rows waiting at once, in bytes: a large result is written in batches of about this size.
  static constexpr std::size_t kBoundBytes = std::size_t{1} << 20;

  explicit TResultRows(TDataCursor& result);
  TResultRows(const TResultRows&) = delete;
  TResultRows& operator=(const TResultRows&) = delete;

  // Whether the result's rows can wait: a BLOB column's value is held by the cursor for the
  // one record being appended, so such rows go to the table one by one.
  static bool Holds(const TDataCursor& result);

  void Add(std::span<const std::uint8_t> record);
  // Appends the waiting rows to the table in the order they came.
  void WriteOut();

 private:
  TDataCursor& result_;
  const std::size_t record_size_;
  std::vector<std::uint8_t> rows_;
};

}  // namespace dbe
