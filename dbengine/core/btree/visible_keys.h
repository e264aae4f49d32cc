// The records a filtered cursor shows, as their keys in the order of one index together with
// their record numbers. Navigation over a filtered view moves through this list instead of the
// whole index, so that positions and counts are those of the visible records alone. The filter
// layer builds and keeps it; every change bumps Generation, which tells a navigator holding the
// list to recompute its bounds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/btree/key_layout.h"

namespace dbe {

class TVisibleKeys {
 public:
  TVisibleKeys() = default;

  // Empties the list for keys of the index, key_size bytes each.
  void Reset(std::int32_t index_number, std::int32_t key_size);
  std::int32_t IndexNumber() const { return index_number_; }
  std::int32_t KeySize() const { return key_size_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(records_.size()); }
  std::uint64_t Generation() const { return generation_; }

  // Positions are 1-based. Requires: 1 <= position <= Count().
  const std::uint8_t* Key(std::int32_t position) const;
  std::int32_t Record(std::int32_t position) const;
  // Every position's record, in order.
  std::span<const std::int32_t> Records() const { return records_; }

  // The first position whose key is not below key over length; Count() + 1 when none is.
  std::int32_t LowerBound(const TKeyLayout& layout, const std::uint8_t* key,
                          std::int32_t length) const;

  // Appends without ordering; Sort puts the appended keys in the index's order.
  void Append(const std::uint8_t* key, std::int32_t record);
  void Sort(const TKeyLayout& layout);
  // Keeps the order.
  void Insert(const TKeyLayout& layout, const std::uint8_t* key, std::int32_t record);
  // False when the list holds no entry of the record.
  bool RemoveRecord(std::int32_t record);

 private:
  std::int32_t index_number_ = -1;
  std::int32_t key_size_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<std::uint8_t> keys_;  // Count() keys of key_size_ bytes, back to back
  std::vector<std::int32_t> records_;
};

}  // namespace dbe
