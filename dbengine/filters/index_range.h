// Key ranges of one index of a cursor's table: the key image of a condition's constant, the low
// and high keys of the range an operator selects, and counting and marking the keys in a range.
// The filter optimizer counts through it and the filter objects mark their bitmaps through it;
// neither moves the cursor, which keeps its own active index and position meanwhile.
// Requires for counting and marking: the caller holds the table's read lock.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataCursor;
class TIndexFile;

// The best index on the field: its first key field is the field and (any_case, or its
// case-insensitivity is case_insensitive, or the field is not a string). The shortest key wins,
// then the lower number. The text index never serves.
std::optional<std::int32_t> FindIndexForField(const TDataCursor& cursor, std::int32_t field_number,
                                              bool case_insensitive, bool any_case);

// The key layout of the cursor's index (not the text index); 8961 when the definition is
// damaged.
TKeyLayout IndexKeyLayout(TDataCursor& cursor, std::int32_t index_number);
// The same for a reader that selects no index while it uses it: the cursor's own layout where
// the index is the active one, else one made into made.
const TKeyLayout& IndexKeyLayout(TDataCursor& cursor, std::int32_t index_number,
                                 std::optional<TKeyLayout>& made);

class TIndexRange {
 public:
  using TKey = std::vector<std::uint8_t>;

  TIndexRange(TDataCursor& cursor, std::int32_t index_number);

  std::int32_t IndexNumber() const { return layout_.IndexNumber(); }
  std::int32_t KeySize() const { return layout_.KeySize(); }
  bool Compressed() const;
  bool KeepsNoStatistics() const;
  bool FirstFieldIsString() const { return layout_.Fields().front().IsString; }

  // The first field's value as a key (the rest zero); value_is_null for a missing or NULL
  // constant. False when the constant cannot be converted to the field's type.
  bool ValueKey(const TExpToken* constant, TKey& key, bool& value_is_null) const;

  // The range of "field op value" over the compared length (characters of a prefix compare;
  // 0: the whole first field). False when no key can lie in it.
  bool BuildRangeKeys(TExpCode op, bool keep_nulls, bool value_is_null, const TKey& value,
                      std::int32_t compare_length, TKey& low, TKey& high) const;

  // The keys below and above every key of the index.
  TKey LowestKey() const;
  TKey HighestKey() const;

  std::int32_t CountKeysInRange(const TKey& low, const TKey& high);
  // Clears the bitmap, then sets the bit of every record whose key lies in the range.
  void MarkKeysInRange(const TKey& low, const TKey& high, TDataBitmap& bitmap);
  // Sets the bit of every record whose key lies in the range, leaving the other bits.
  void AddKeysInRange(const TKey& low, const TKey& high, TDataBitmap& bitmap);

  // One condition "field op constant": its estimated count, and its records marked into the
  // bitmap (which is cleared first). <> with a value is the union of < and > (NULLs kept);
  // <> over a compared length is the = range inverted, deleted records left out.
  std::int32_t CountCondition(TExpCode op, const TExpToken* constant, std::int32_t compare_length);
  void MarkCondition(TExpCode op, const TExpToken* constant, std::int32_t compare_length,
                     TDataBitmap& bitmap);
  // As MarkCondition without clearing first, so that an OR of conditions gathers into one
  // bitmap. Requires: op is not <> (its records come from an inversion or a union).
  void AddCondition(TExpCode op, const TExpToken* constant, std::int32_t compare_length,
                    TDataBitmap& bitmap);
  // BETWEEN low AND high, or NOT BETWEEN.
  void MarkBetween(const TExpToken* low_value, const TExpToken* high_value, bool not_between,
                   TDataBitmap& bitmap);

 private:
  // Bytes compared for the value: its NULL byte only when NULL, else the NULL byte and the
  // compared characters or the whole first field.
  std::int32_t ComparedBytes(bool value_is_null, std::int32_t compare_length) const;
  void Fill(TKey& key, std::int32_t from, bool lowest) const;
  // One step up (down) at the last compared byte, carrying; false past the first byte.
  bool Step(TKey& key, std::int32_t length, bool up) const;
  // A condition that no record meets with a NULL constant (see MarkCondition).
  bool NullConstantSelectsNothing(TExpCode op) const;
  // The constant's key for the condition; false when it has none or the condition then
  // selects nothing.
  bool ConditionValue(TExpCode op, const TExpToken* constant, TKey& value,
                      bool& value_is_null) const;
  void MarkUnion(const TKey& low1, const TKey& high1, const TKey& low2, const TKey& high2,
                 bool first, bool second, TDataBitmap& bitmap);

  TDataCursor& cursor_;
  TIndexFile& file_;
  TKeyLayout layout_;
};

}  // namespace dbe
