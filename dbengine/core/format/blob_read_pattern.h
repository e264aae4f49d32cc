// What a table's BLOB reads have shown of its values: the blocks each field's last value took,
// and which field's value a read of a field's value was last followed by in the very next
// blocks (a memo written just before its record's BLOB, both read for one record). A value's
// first read, taken before its length is known, then brings the follower's blocks with it, so
// that reading both costs one transfer. Not thread-safe: the table's caches are not either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dbe {

class TBlobReadPattern {
 public:
  // Blocks of the field's last value (0: none read yet); field 0 names no field.
  std::int32_t ValueBlocks(std::int32_t field_number) const {
    const TFieldReads* reads = Find(field_number);
    return reads != nullptr ? reads->Blocks : 0;
  }
  // Blocks the next value of the field and the value that followed its last one take together;
  // 0 when the field's last value is not known.
  std::int32_t BlocksWithFollower(std::int32_t field_number) const {
    const TFieldReads* reads = Find(field_number);
    if (reads == nullptr || reads->Blocks <= 0) return 0;
    return reads->Blocks + ValueBlocks(reads->Follower);
  }
  // A value of the field starting at first_block took blocks blocks. It follows the last value
  // read when it starts right behind it and belongs to another field; any other read ends what
  // the earlier field is taken to be followed by.
  // Field 0 or no blocks: a read of no known field, which nothing follows.
  // Inline: every value read notes itself.
  void NoteRead(std::int32_t field_number, std::int32_t first_block, std::int32_t blocks) {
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

 private:
  struct TFieldReads {
    std::int32_t Blocks = 0;
    std::int32_t Follower = 0;  // field number, 0: none
  };
  const TFieldReads* Find(std::int32_t field_number) const {
    if (field_number <= 0 || static_cast<std::size_t>(field_number) >= fields_.size()) {
      return nullptr;
    }
    return &fields_[static_cast<std::size_t>(field_number)];
  }

  std::vector<TFieldReads> fields_;  // by field number
  std::int32_t last_field_ = 0;
  std::int64_t last_end_ = 0;  // the block behind the last value, as if its chain ran in a row
};

}  // namespace dbe
