// Moving values between expression nodes and the fields of record buffers: a node's value into
// a result field (converted to the field's type), a source field copied into a result field
// (BLOBs by their bytes), and a field's value read into a node.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataCursor;

// Writes the node's value into the field (table numbering) of the record: BLOB fields get the
// value's bytes (texts without their terminator) through a new auto-free BLOB buffer.
void PutNodeValue(TDataCursor& cursor, std::int32_t field_no, std::span<std::uint8_t> record,
                  const TExpToken& node);

// A source field's copy into a result field, its way chosen once for a run of rows. Where both
// fields store the value alike it moves as bytes: fixed-width values as they are, strings up to
// their end without trailing blanks; everything else is read and written by value. Either way the
// target holds what reading the source value and writing it into the target field would store.
// The cursors' field definitions must stay as they are while the copy is in use.
class TFieldCopy {
 public:
  TFieldCopy(TDataCursor& source, std::int32_t source_field_no, TDataCursor& target,
             std::int32_t target_field_no);

  // Reads the value through the caller's scratch buffer where it goes by value (kept across
  // rows: no allocation). Inline: a result row costs a copy per column.
  void Copy(std::span<const std::uint8_t> source_record, std::span<std::uint8_t> target_record,
            std::vector<std::uint8_t>& scratch) const {
    if (way_ == TWay::kValue || source_record.size() < source_end_ ||
        target_record.size() < target_end_) {
      CopyByValue(source_record, target_record, scratch);
      return;
    }
    const bool present = source_record[source_offset_] != 0;
    const std::uint8_t* from = source_record.data() + source_offset_ + 1;
    std::uint8_t* stored = target_record.data() + target_offset_;
    if (way_ == TWay::kBytes) {
      CopyBytes(present, from, stored);
    } else {
      CopyText(present, from, stored);
    }
  }

 private:
  enum class TWay : std::uint8_t { kValue, kBytes, kText };

  // stored: the target's presence byte, its value after it; from: the source value.
  void CopyBytes(bool present, const std::uint8_t* from, std::uint8_t* stored) const {
    if (!present) {
      std::memset(stored + 1, 0, target_bytes_);
      stored[0] = 0;
      return;
    }
    // The usual widths move as one word each.
    switch (source_bytes_) {
      case 4: std::memcpy(stored + 1, from, 4); break;
      case 8: std::memcpy(stored + 1, from, 8); break;
      default: std::memcpy(stored + 1, from, source_bytes_); break;
    }
    stored[0] = 1;
  }
  void CopyText(bool present, const std::uint8_t* from, std::uint8_t* stored) const {
    // The text ends at its first zero byte, within what the target holds beside its terminator.
    std::size_t length = 0;
    if (present) {
      const void* end = std::memchr(from, 0, text_limit_);
      length = end != nullptr
                   ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - from)
                   : text_limit_;
      if (trims_blanks_) {
        while (length > 0 && from[length - 1] == ' ') --length;
      }
    }
    std::memcpy(stored + 1, from, length);
    std::memset(stored + 1 + length, 0, target_bytes_ - length);
    stored[0] = length > 0 ? 1 : 0;  // an empty string is NULL
  }
  void CopyByValue(std::span<const std::uint8_t> source_record,
                   std::span<std::uint8_t> target_record, std::vector<std::uint8_t>& scratch) const;

  TDataCursor& source_;
  TDataCursor& target_;
  std::int32_t source_field_no_;
  std::int32_t target_field_no_;
  TWay way_ = TWay::kValue;
  // The byte ways: presence byte offsets, the stored widths and where each field ends.
  std::size_t source_offset_ = 0;
  std::size_t target_offset_ = 0;
  std::size_t source_bytes_ = 0;
  std::size_t target_bytes_ = 0;
  std::size_t source_end_ = 0;
  std::size_t target_end_ = 0;
  // The most text bytes the target holds beside its terminator.
  std::size_t text_limit_ = 0;
  bool trims_blanks_ = false;
};

// Copies the source field of the source record into the target field of the target record
// (TFieldCopy for one row).
void CopyFieldValue(TDataCursor& source, std::int32_t source_field_no,
                    std::span<const std::uint8_t> source_record, TDataCursor& target,
                    std::int32_t target_field_no, std::span<std::uint8_t> target_record,
                    std::vector<std::uint8_t>& scratch);

// The bytes that identify the field's value: its NULL flag and stored bytes (BLOBs: their
// content), for grouping and duplicate tests; the value is read through the caller's scratch
// buffer, which a loop over many rows keeps so that a row costs no allocation.
void AppendFieldKey(TDataCursor& cursor, std::int32_t field_no,
                    std::span<const std::uint8_t> record, std::string& key,
                    std::vector<std::uint8_t>& scratch);

}  // namespace dbe
