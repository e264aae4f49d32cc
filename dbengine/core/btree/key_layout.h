// The key layout of one index as a cursor sees it while that index is active: which record
// bytes make each key field, how wide its image is, which way it sorts, and how two keys
// compare under the table's locale. Index maintenance, key searches and ranges all compare
// keys through it, so that one rule orders every key of the index.
//
// Key of a record (KeySize bytes):
//   per key field, in index order: presence byte (1 value, 0 NULL: NULLs sort first),
//                                  then the field's key image (key_encoding.h)
//   index that is not unique:      the RecordID, 4 bytes big-endian with the top bit inverted
// The text index (entry 31) keys are 3 bytes, a 61-byte word and 4 bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"

namespace dbe {

struct TKeyField {
  // The key's part of the definition: number, type, widths and record offset; no texts.
  TFieldDescriptor Field;
  std::int32_t KeyWidth = 0;  // bytes of the key image, without the presence byte
  bool Descending = false;
  bool IsString = false;
  bool IsSystem = false;  // RecordID or RecordHash: no NULL byte in the record
};

// How BuildKey writes one key field, worked out once by Make: most key fields are fixed-size
// values whose image is a fixed rewrite of their bytes, so a key is built without looking at the
// field's definition again.
struct TKeyStep {
  enum class TKind : std::uint8_t {
    kInt32,   // date, integer, time: 4 bytes
    kInt16,   // smallint
    kUInt16,  // word, boolean
    kInt64,   // largeint
    kFloat,   // float, timestamp
    kCopy,    // any other fixed type: the value's bytes unchanged
    kByField  // strings and BCD: through the field's definition (FieldValueToKey)
  };
  TKind Kind = TKind::kByField;
  bool HasNullByte = false;  // false for RecordID and RecordHash: always present
  std::uint16_t NullAt = 0;  // record offset of the NULL byte (HasNullByte)
  std::uint16_t ValueAt = 0;  // record offset of the value
  std::uint16_t KeyAt = 0;  // key offset of the presence byte; the image follows it
  std::uint16_t Width = 0;  // bytes of the image, without the presence byte
  std::uint16_t FieldIndex = 0;  // in Fields(), for kByField
};

class TKeyLayout {
 public:
  // fields: the table's definitions, field n at position n - 1; record_size: the bytes of a
  // record buffer. Nothing when the definition cannot be used: a key field number naming no
  // field or a BLOB, a field reaching past the record, or key widths that do not add up to
  // the stored key size. The caller raises its corruption code then.
  static std::optional<TKeyLayout> Make(std::int32_t index_number, const TIndexDescriptor& index,
                                        std::span<const TFieldDescriptor> fields,
                                        std::int32_t record_size, std::uint32_t locale);

  // Make with these inputs would give this very layout: a layout kept between calls stays
  // valid for as long as this holds, without being made again.
  bool Fits(std::int32_t index_number, const TIndexDescriptor& index,
            std::span<const TFieldDescriptor> fields, std::int32_t record_size,
            std::uint32_t locale) const;

  std::int32_t IndexNumber() const { return index_number_; }
  std::int32_t KeySize() const { return key_size_; }
  bool Unique() const { return unique_; }
  bool IsTextIndex() const;
  const std::vector<TKeyField>& Fields() const { return fields_; }
  std::uint32_t Locale() const { return locale_; }
  // Keys order as their unsigned bytes (memcmp) over any length.
  bool PlainBytes() const { return plain_bytes_; }

  // -1, 0 or 1 over the first length bytes (at most KeySize). Inline for the byte-ordered
  // keys: every page search of every write runs through here.
  int CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t length) const {
    length = std::min(length, key_size_);
    if (plain_bytes_ && a != nullptr && b != nullptr && length > 0) {
      const int result = std::memcmp(a, b, static_cast<std::size_t>(length));
      return (result > 0) - (result < 0);
    }
    return CompareKeysByField(a, b, length);
  }
  // The record's key. Requires: record holds the record size given to Make, key KeySize()
  // bytes, and this is not the text index (its keys are words, not records).
  void BuildKey(std::span<const std::uint8_t> record, std::span<std::uint8_t> key) const;
  // The two records hold the same bytes wherever BuildKey reads them, so their keys are equal
  // (keys may be equal when this is false, too). Requires as BuildKey, for both records.
  bool SameKeyBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) const;
  // Bytes from..KeySize (at most the key's size) become the lowest (highest) values in each
  // field's sort direction, so that the key sorts before (after) every key with that start.
  void FillKey(std::span<std::uint8_t> key, std::int32_t from, bool lowest) const;

 private:
  TKeyLayout() = default;
  // CompareKeys field by field (descending fields, locale texts, the text index).
  int CompareKeysByField(const std::uint8_t* a, const std::uint8_t* b, std::int32_t length) const;
  // BuildKey past its checks, for any mix of steps.
  void BuildKeyBySteps(std::span<const std::uint8_t> record, std::span<std::uint8_t> key) const;
  int CompareTextIndexKeys(const std::uint8_t* a, const std::uint8_t* b,
                           std::int32_t length) const;

  std::int32_t index_number_ = 0;
  std::int32_t key_size_ = 0;
  bool unique_ = true;
  bool case_insensitive_ = false;
  std::uint32_t locale_ = 0;
  // Every field ascends and none compares by locale: the whole key orders as its bytes.
  bool plain_bytes_ = false;
  std::vector<TKeyField> fields_;
  std::vector<TKeyStep> steps_;  // one per key field, in key order
  std::size_t record_reach_ = 0;  // a record's bytes BuildKey reads: one past the furthest
  // Every step is kInt32: BuildKey then writes the key itself, as a leaf without a frame.
  bool int32_steps_only_ = false;
};

}  // namespace dbe
