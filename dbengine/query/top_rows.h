// TTopRows: the first TOP rows of a canned result in its primary index's order, chosen while
// the rows are made, so that a result sorted only for its first rows never stores, sorts or
// trims the rest. Each offered row gets the RecordID the table would have given it (its place
// among the offered rows), so the whole index key, ties included, decides exactly as the index
// over the whole result does.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dbe {

class TDataCursor;

class TTopRows {
 public:
  // Requires: result is the empty canned result, its primary index active.
  TTopRows(TDataCursor& result, std::int32_t top_count);
  TTopRows(const TTopRows&) = delete;
  TTopRows& operator=(const TTopRows&) = delete;

  // Whether the result's rows can wait outside the table: a BLOB column's value is held by the
  // cursor for the one record being appended, so such results are sorted in the table.
  static bool Holds(const TDataCursor& result);

  // A finished row; kept while it is among the first top_count rows so far.
  void Offer(std::span<const std::uint8_t> record);
  // Appends the kept rows to the result as one batch in the order they were offered, so that
  // their new RecordIDs keep that order, and forgets them.
  void AppendTo(TDataCursor& result);

 private:
  struct Slot {
    std::int32_t record_id;  // as the table would have numbered the row: 1, 2, ...
    std::size_t at;          // its key and record in keys_ and records_
  };
  const std::uint8_t* KeyOf(const Slot& slot) const;
  bool Before(const Slot& a, const Slot& b) const;

  TDataCursor& result_;
  const std::size_t top_count_;
  const std::size_t key_size_;
  const std::size_t record_size_;
  std::int32_t offered_ = 0;
  // A max-heap under Before: the kept row that sorts last is on top, the one a better row
  // replaces. Keys and records live in flat arrays, reused in place.
  std::vector<Slot> slots_;
  std::vector<std::uint8_t> keys_;
  std::vector<std::uint8_t> records_;
  std::vector<std::uint8_t> candidate_key_;
  std::vector<std::uint8_t> candidate_record_;
};

}  // namespace dbe
