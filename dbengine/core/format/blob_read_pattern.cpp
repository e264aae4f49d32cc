/*
 * Settles the previous read's follower before noting the new read, since that test needs the old
 * last_end_.
 */
#include "dbengine/core/format/blob_read_pattern.h"

namespace dbe {

void TBlobReadPattern::NoteRead(std::int32_t field_number, std::int32_t first_block,
                                std::int32_t blocks) {
  if (last_field_ > 0) {
    const bool follows = field_number != last_field_ && first_block == last_end_;
    fields_[static_cast<std::size_t>(last_field_)].Follower = follows ? field_number : 0;
  }
  if (field_number <= 0 || blocks <= 0) {
    last_field_ = 0;
    last_end_ = 0;
    return;
  }
  const auto at = static_cast<std::size_t>(field_number);
  if (at >= fields_.size()) fields_.resize(at + 1);
  fields_[at].Blocks = blocks;
  last_field_ = field_number;
  // A value of 3 blocks at 10 gives 13: another field's read starting there becomes its follower.
  last_end_ = std::int64_t{first_block} + blocks;
}

}  // namespace dbe
