/*
 * Keeps the first N rows of a result by its key order while rows are offered one at a time,
 * without storing the rest. Keys and records sit in two flat buffers, and a heap of slots with the
 * latest kept row in front points into them. Once N rows are held, a new row either stays out or
 * takes over that row's place. AppendTo finally writes the kept rows out and empties the buffers.
 */
#include "dbengine/query/top_rows.h"

#include <algorithm>

#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/record_prefix.h"

namespace dbe {

TTopRows::TTopRows(TDataCursor& result, std::int32_t top_count)
    : result_(result),
      top_count_(static_cast<std::size_t>(std::max<std::int32_t>(top_count, 0))),
      key_size_(static_cast<std::size_t>(result.GetKeySize())),
      record_size_(static_cast<std::size_t>(result.GetRecordSize())),
      candidate_key_(key_size_),
      candidate_record_(record_size_) {}

bool TTopRows::Holds(const TDataCursor& result) { return result.GetBlobFieldCount() == 0; }

const std::uint8_t* TTopRows::KeyOf(const Slot& slot) const {
  return keys_.data() + slot.at * key_size_;
}

bool TTopRows::Before(const Slot& a, const Slot& b) const {
  return result_.CompareKeys(KeyOf(a), KeyOf(b), static_cast<std::int32_t>(key_size_)) < 0;
}

void TTopRows::Offer(std::span<const std::uint8_t> record) {
  // Counted even for rows that are turned away, so the number is the row's position among all rows
  // offered.
  const std::int32_t record_id = ++offered_;
  if (top_count_ == 0) return;
  std::copy_n(record.begin(), std::min(record.size(), record_size_), candidate_record_.begin());
  // Must come before BuildKey, as the RecordID is part of the key and settles ties in favour of
  // the earlier row.
  WriteInt32LE(record_id, std::span(candidate_record_).subspan(kRecordIDAt, 4));
  result_.BuildKey(candidate_record_, candidate_key_);
  const auto before = [this](const Slot& a, const Slot& b) { return Before(a, b); };
  std::size_t at = 0;
  if (slots_.size() < top_count_) {
    at = slots_.size();
    keys_.resize((at + 1) * key_size_);
    records_.resize((at + 1) * record_size_);
  } else {
    // Keys are unique through their RecordID: a row no earlier than the last kept one stays out.
    if (result_.CompareKeys(candidate_key_.data(), KeyOf(slots_.front()),
                            static_cast<std::int32_t>(key_size_)) >= 0) {
      return;
    }
    // Moves the latest kept row to the back, where its buffer position is taken over. With N = 3
    // the buffers never grow past three places.
    std::ranges::pop_heap(slots_, before);
    at = slots_.back().at;
    slots_.pop_back();
  }
  std::ranges::copy(candidate_key_, keys_.begin() + static_cast<std::ptrdiff_t>(at * key_size_));
  std::ranges::copy(candidate_record_,
                    records_.begin() + static_cast<std::ptrdiff_t>(at * record_size_));
  slots_.push_back({record_id, at});
  std::ranges::push_heap(slots_, before);
}

void TTopRows::AppendTo(TDataCursor& result) {
  // Restores the order of offering, not key order. This breaks the heap, which is harmless as the
  // slots are cleared below.
  std::ranges::sort(slots_, {}, &Slot::record_id);
  std::vector<std::uint8_t> ordered;
  ordered.reserve(slots_.size() * record_size_);
  for (const Slot& slot : slots_) {
    const auto from = records_.begin() + static_cast<std::ptrdiff_t>(slot.at * record_size_);
    ordered.insert(ordered.end(), from, from + static_cast<std::ptrdiff_t>(record_size_));
  }
  result.AppendRecords(ordered, record_size_, true);
  slots_.clear();
  keys_.clear();
  records_.clear();
}

}  // namespace dbe
