#include "dbengine/core/btree/word_key.h"

#include <algorithm>
#include <array>

namespace dbe {

TWordKey::TWordKey(const std::uint8_t* key, std::int32_t length)
    : high_mask_(LeadingBytes(length)), low_mask_(LeadingBytes(length - 8)) {
  // The caller's key may be shorter than two words: its bytes go into a padded copy.
  std::array<std::uint8_t, kMaxLength> padded{};
  std::copy_n(key, std::clamp(length, 0, kMaxLength), padded.begin());
  high_ = Load(padded.data()) & high_mask_;
  low_ = Load(padded.data() + 8) & low_mask_;
}

}  // namespace dbe
