/*
 * Builds the fixed-size keys of the text index and the key bounds used to search it. Both start
 * from the same head of flag byte, field number and upper-cased word, so a search compares equal
 * bytes with what was stored. A stored key then gets its RecordID, while a range gets fill bytes
 * in that place.
 */
#include "dbengine/core/textindex/text_index_key.h"

#include <algorithm>
#include <string>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/key_encoding.h"

namespace dbe {
namespace {

// The first three bytes and the word; the caller fills the RecordID part.
TTextIndexKey KeyHead(std::uint16_t field_number, std::string_view word, std::uint32_t locale,
                      std::size_t& word_length) {
  std::string upper(word.substr(0, kTextKeyWordBytes));
  UpperCaseLocale(locale, upper);
  // Zero-initialized, so the bytes behind a short word are already its padding.
  TTextIndexKey key{};
  key[0] = 1;
  // High byte first, so that byte order follows field order: field 258 is stored as 1, 2.
  key[1] = static_cast<std::uint8_t>(field_number >> 8);
  key[2] = static_cast<std::uint8_t>(field_number & 0xFF);
  std::copy(upper.begin(), upper.end(), key.begin() + kTextKeyWordOffset);
  word_length = upper.size();
  return key;
}

}  // namespace

TTextIndexKey MakeTextIndexKey(std::uint16_t field_number, std::string_view word,
                               std::int32_t record_id, std::uint32_t locale) {
  std::size_t word_length = 0;
  TTextIndexKey key = KeyHead(field_number, word, locale, word_length);
  EncodeInt32Key(record_id, std::span(key).subspan(kTextKeyRecordIDOffset));
  return key;
}

TTextKeyRange MakeTextKeyRange(std::uint16_t field_number, std::string_view word, bool prefix,
                               std::uint32_t locale) {
  std::size_t word_length = 0;
  TTextKeyRange range;
  range.Low = KeyHead(field_number, word, locale, word_length);
  range.High = range.Low;
  // An exact word keeps its zero padding in both bounds; a prefix spans every ending.
  const std::size_t fill_from = kTextKeyWordOffset + (prefix ? word_length : kTextKeyWordBytes);
  std::fill(range.Low.begin() + static_cast<std::ptrdiff_t>(fill_from), range.Low.end(),
            std::uint8_t{0x00});
  std::fill(range.High.begin() + static_cast<std::ptrdiff_t>(fill_from), range.High.end(),
            std::uint8_t{0xFF});
  return range;
}

}  // namespace dbe
