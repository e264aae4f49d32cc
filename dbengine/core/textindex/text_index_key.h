// The keys of the full-text index (index entry 31): one key per word of an indexed field of a
// record. Words are stored upper-cased, so a search finds a word whatever its case.
//
// Key (68 bytes):
//   offset  size  meaning
//   0       1     NULL-flag byte, always 1
//   1       2     field number, big-endian
//   3       61    the word upper-cased under the table's locale, zero-padded
//   64      4     the record's RecordID, big-endian with the top bit inverted
// The key's record reference is the record's slot number.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace dbe {

inline constexpr std::size_t kTextKeyBytes = 68;
inline constexpr std::size_t kTextKeyWordOffset = 3;
inline constexpr std::size_t kTextKeyWordBytes = 61;
inline constexpr std::size_t kTextKeyRecordIDOffset = kTextKeyWordOffset + kTextKeyWordBytes;

using TTextIndexKey = std::array<std::uint8_t, kTextKeyBytes>;

// word: as the word list holds it; it is upper-cased here and cut to 61 characters.
TTextIndexKey MakeTextIndexKey(std::uint16_t field_number, std::string_view word,
                               std::int32_t record_id, std::uint32_t locale);

// The inclusive bounds of the keys of one field whose word equals the word, or, as a prefix,
// starts with it. Behind the compared characters the low bound is filled with 0x00 and the
// high bound with 0xFF; the RecordID part spans every record.
struct TTextKeyRange {
  TTextIndexKey Low{};
  TTextIndexKey High{};
};
TTextKeyRange MakeTextKeyRange(std::uint16_t field_number, std::string_view word, bool prefix,
                               std::uint32_t locale);

}  // namespace dbe
