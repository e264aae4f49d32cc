/*
 * Holds a filtered view as two parallel arrays, packed keys and record numbers, that can grow
 * while being read. Readers go through FindUpTo, which pulls keys from the source until the wanted
 * position is held or the source has given its last key; from then on the list stands alone. Sort,
 * Insert and RemoveRecord fetch everything first, since keys arriving later are simply put at the
 * end and would break the order of a changed list.
 */
#include "dbengine/core/btree/visible_keys.h"

#include <algorithm>
#include <numeric>

namespace dbe {

void TVisibleKeys::Reset(std::int32_t index_number, std::int32_t key_size) {
  index_number_ = index_number;
  key_size_ = key_size;
  keys_.clear();
  records_.clear();
  source_ = nullptr;
  expected_ = 0;
  ++generation_;
}

void TVisibleKeys::FindLater(std::int32_t count, TVisibleKeySource* source) {
  keys_.clear();
  records_.clear();
  // With a count of 0 the list is complete at once, and the source is never asked.
  source_ = count > 0 ? source : nullptr;
  expected_ = count;
  ++generation_;
}

void TVisibleKeys::FindUpTo(std::int32_t position) const {
  const TVisibleKeySource::TAdd add = [this](const std::uint8_t* key, std::int32_t record) {
    keys_.insert(keys_.end(), key, key + key_size_);
    records_.push_back(record);
  };
  while (source_ != nullptr && position > Held()) {
    // Asks only for the shortfall: with 10 keys held and position 25 wanted, 15 more.
    switch (source_->FindMore(position - Held(), add)) {
      case TVisibleKeySource::TFound::kMore:
        break;
      case TVisibleKeySource::TFound::kAll:
        // Dropping the source switches Count() from expected_ to Held(), so a different total is a
        // change that holders of the list must notice.
        if (Held() != expected_) ++generation_;
        source_ = nullptr;
        break;
      case TVisibleKeySource::TFound::kStartedOver:
        // What was given may stand elsewhere now: the list is found whole again.
        keys_.clear();
        records_.clear();
        position = kEveryKey;
        ++generation_;
        break;
    }
  }
}

const std::uint8_t* TVisibleKeys::Key(std::int32_t position) const {
  FindUpTo(position);
  if (position > Held()) {
    lost_key_.assign(static_cast<std::size_t>(key_size_), 0);
    return lost_key_.data();
  }
  return keys_.data() + static_cast<std::size_t>(position - 1) * static_cast<std::size_t>(key_size_);
}

std::int32_t TVisibleKeys::Record(std::int32_t position) const {
  FindUpTo(position);
  return position > Held() ? 0 : records_[static_cast<std::size_t>(position - 1)];
}

std::int32_t TVisibleKeys::LowerBound(const TKeyLayout& layout, const std::uint8_t* key,
                                      std::int32_t length) const {
  // Keys found later never lie below those held: while the answer is past them, more are found.
  for (;;) {
    const std::int32_t held = Held();
    std::int32_t low = 1;
    std::int32_t high = held;
    std::int32_t result = held + 1;
    while (low <= high) {
      const std::int32_t middle = low + (high - low) / 2;
      if (layout.CompareKeys(Key(middle), key, length) >= 0) {
        result = middle;
        high = middle - 1;
      } else {
        low = middle + 1;
      }
    }
    // held + 1 is the answer only when no source is left; otherwise the list grows and the search
    // runs again over all that is then held.
    if (result <= held || source_ == nullptr) return result;
    FindUpTo(held + 1);
  }
}

void TVisibleKeys::Append(const std::uint8_t* key, std::int32_t record) {
  keys_.insert(keys_.end(), key, key + key_size_);
  records_.push_back(record);
  ++generation_;
}

void TVisibleKeys::Sort(const TKeyLayout& layout) {
  // Completing the list first also keeps the Key calls in the comparison from growing the arrays
  // while pointers into them are in use.
  FindUpTo(kEveryKey);
  // Positions are sorted instead of keys, whose width is known only at run time; both arrays are
  // then rebuilt in that order. Equal keys end up in no fixed order.
  std::vector<std::int32_t> order(records_.size());
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return layout.CompareKeys(Key(a), Key(b), key_size_) < 0;
  });
  std::vector<std::uint8_t> keys;
  std::vector<std::int32_t> records;
  keys.reserve(keys_.size());
  records.reserve(records_.size());
  for (const std::int32_t position : order) {
    keys.insert(keys.end(), Key(position), Key(position) + key_size_);
    records.push_back(Record(position));
  }
  keys_ = std::move(keys);
  records_ = std::move(records);
  ++generation_;
}

void TVisibleKeys::Insert(const TKeyLayout& layout, const std::uint8_t* key,
                          std::int32_t record) {
  FindUpTo(kEveryKey);
  // Among equal keys the new one goes in front. Position 3 with 8-byte keys gives byte offset 16.
  const std::int32_t position = LowerBound(layout, key, key_size_);
  const auto offset = static_cast<std::ptrdiff_t>(position - 1) * key_size_;
  keys_.insert(keys_.begin() + offset, key, key + key_size_);
  records_.insert(records_.begin() + (position - 1), record);
  ++generation_;
}

bool TVisibleKeys::RemoveRecord(std::int32_t record) {
  FindUpTo(kEveryKey);
  const auto found = std::find(records_.begin(), records_.end(), record);
  if (found == records_.end()) return false;
  // Taken before the erase, which invalidates found; the same index then locates the key bytes.
  const std::ptrdiff_t index = found - records_.begin();
  records_.erase(found);
  const auto offset = index * key_size_;
  keys_.erase(keys_.begin() + offset, keys_.begin() + offset + key_size_);
  ++generation_;
  return true;
}

}  // namespace dbe
