#include "dbengine/core/format/blob_read_pattern.h"

namespace dbe {

const TBlobReadPattern::TFieldReads* TBlobReadPattern::Find(std::int32_t field_number) const {
  if (field_number <= 0 || static_cast<std::size_t>(field_number) >= fields_.size()) {
    return nullptr;
  }
  return &fields_[static_cast<std::size_t>(field_number)];
}

std::int32_t TBlobReadPattern::ValueBlocks(std::int32_t field_number) const {
  const TFieldReads* reads = Find(field_number);
  return reads != nullptr ? reads->Blocks : 0;
}

std::int32_t TBlobReadPattern::BlocksWithFollower(std::int32_t field_number) const {
  const TFieldReads* reads = Find(field_number);
  if (reads == nullptr || reads->Blocks <= 0) return 0;
  return reads->Blocks + ValueBlocks(reads->Follower);
}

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
  last_end_ = std::int64_t{first_block} + blocks;
}

}  // namespace dbe
