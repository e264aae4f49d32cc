/*
 * Turns a condition on the first field of an index into a low and a high key, then counts the keys
 * between them or marks their records in a bitmap. The constant is encoded in the index's own key
 * form, BuildRangeKeys widens it to inclusive bounds for the operator, and the index tree walks do
 * the rest. Byte 0 of a key tells a value (1) from NULL (0), and much of the operator handling
 * concerns which side of that byte a range may reach. Bounds are compared through the key layout,
 * so that descending fields and locales follow the order of the tree.
 */
#include "dbengine/filters/index_range.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/values/key_encoding.h"
#include "dbengine/filters/index_tree_walks.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {
namespace {

bool IsOrdering(TExpCode op) {
  return op == kCodeGreater || op == kCodeLess || op == kCodeGreaterEqual ||
         op == kCodeLessEqual;
}

// In a descending field larger values come first, so "> 10" is the stretch of keys before 10 and
// needs the bounds of "<". Equality has no direction and passes through.
TExpCode Mirrored(TExpCode op) {
  switch (op) {
    case kCodeGreater: return kCodeLess;
    case kCodeLess: return kCodeGreater;
    case kCodeGreaterEqual: return kCodeLessEqual;
    case kCodeLessEqual: return kCodeGreaterEqual;
    default: return op;
  }
}

}  // namespace

TKeyLayout IndexKeyLayout(TDataCursor& cursor, std::int32_t index_number) {
  const TDataFileHeader& state = cursor.Table()->DataFile().State();
  std::optional<TKeyLayout> layout =
      TKeyLayout::Make(index_number, cursor.GetIndexDesc(index_number), state.Fields(),
                       state.Header().RecordSize, cursor.Locale());
  // The move below dereferences layout, so it depends on RaiseError not returning. Text indexes
  // are refused because their keys do not hold a column's value for a range to bound.
  if (!layout || layout->IsTextIndex()) cursor.RaiseError(LEDRA_HEADERCORRUPT);
  return std::move(*layout);
}

// Avoids building a layout when the cursor already has one for this index. The reference points
// either into the cursor or into made, so made must outlive it, and a second call with the same
// made invalidates the earlier reference.
const TKeyLayout& IndexKeyLayout(TDataCursor& cursor, std::int32_t index_number,
                                 std::optional<TKeyLayout>& made) {
  const TKeyLayout* active = cursor.ActiveKeyLayout();
  if (active != nullptr && cursor.ActiveIndex() == index_number && !active->IsTextIndex()) {
    return *active;
  }
  return made.emplace(IndexKeyLayout(cursor, index_number));
}

// Only the first field matters, since a range on a later field would not be contiguous. Among the
// candidates the smallest key wins and ties go to the lower number: sizes 40, 24, 24 choose the
// second.
std::optional<std::int32_t> FindIndexForField(const TDataCursor& cursor, std::int32_t field_number,
                                              bool case_insensitive, bool any_case) {
  if (!cursor.Active() || field_number <= 0) return std::nullopt;
  const TIndexFile& index_file = cursor.Table()->IndexFile();
  const TFieldDescriptor& field = cursor.GetTableFieldDesc(field_number);
  const bool is_string = field.DataType == kDataTypeString;
  std::optional<std::int32_t> best;
  std::int32_t best_size = 0;
  for (std::int32_t index = 0; index <= index_file.GetIndexCount(); ++index) {
    const TIndexDescriptor& descriptor = index_file.GetIndexDescriptor(index);
    if (descriptor.FieldCount == 0 || descriptor.FieldNumbers[0] != field_number) continue;
    // Letter case matters for string fields alone; for other types the flag is ignored.
    if (!any_case && is_string && descriptor.CaseInsensitive != case_insensitive) continue;
    if (!best || descriptor.KeySize < best_size) {
      best = index;
      best_size = descriptor.KeySize;
    }
  }
  return best;
}

// The range holds its own layout, so it does not depend on the cursor's active index staying the
// same.
TIndexRange::TIndexRange(TDataCursor& cursor, std::int32_t index_number)
    : cursor_(cursor),
      file_(cursor.Table()->IndexFile()),
      layout_(IndexKeyLayout(cursor, index_number)) {}

bool TIndexRange::Compressed() const {
  return cursor_.GetIndexDesc(IndexNumber()).Compression != kNoCompression;
}

bool TIndexRange::KeepsNoStatistics() const {
  return cursor_.GetIndexDesc(IndexNumber()).NoKeyStatistics;
}

// Returns false only when the constant cannot be converted. NULL is a success with an all-zero
// key, so callers must look at value_is_null too. Bytes after the first field stay zero until Fill
// sets them.
bool TIndexRange::ValueKey(const TExpToken* constant, TKey& key, bool& value_is_null) const {
  key.assign(static_cast<std::size_t>(KeySize()), 0);
  value_is_null = constant == nullptr || constant->IsNull != 0;
  if (value_is_null) return true;
  const TKeyField& key_field = layout_.Fields().front();
  const TFieldDescriptor& field = key_field.Field;
  const std::int32_t given = std::clamp(constant->DataSize, 0, constant->BufferSize());
  // The buffer is converted in place, so it has to fit both the source and the result. A 4-byte
  // constant for a 10-byte field gets 64 + 8 = 72 zeroed bytes, a 100-byte string gets 108.
  std::vector<std::uint8_t> value(
      static_cast<std::size_t>(std::max<std::int32_t>({given, field.PhysicalSize, 64}) + 8), 0);
  std::copy_n(constant->Value.begin(), given, value.begin());
  // Strings are converted even when the types agree, because the constant's length can differ from
  // the field's size.
  if (constant->DataType != field.DataType || field.DataType == kDataTypeString) {
    const auto source_size = static_cast<std::uint16_t>(std::min(given, 65535));
    if (!ConvertFieldValue(constant->DataType, source_size, constant->Scale, field.DataType,
                           field.PhysicalSize, field.Scale, value)) {
      return false;
    }
  }
  // Follows the index and not the condition: the constant must be upper-cased exactly when the
  // stored keys are.
  const bool upper_case = cursor_.GetIndexDesc(IndexNumber()).CaseInsensitive;
  FieldValueToKey(field.DataType, field.PhysicalSize, value,
                  std::span(key).subspan(0, static_cast<std::size_t>(key_field.KeyWidth) + 1),
                  cursor_.Locale(), upper_case);
  // Set after the encoding, so that byte 0 marks a value whatever was written there.
  key[0] = 1;
  return true;
}

// Counts the leading key bytes that decide a match, presence byte included. With a key width of
// 20, a compare length of 3 gives 4, while 0 (the whole value) and 50 both give 21. For NULL the
// presence byte is enough.
std::int32_t TIndexRange::ComparedBytes(bool value_is_null, std::int32_t compare_length) const {
  if (value_is_null) return 1;
  const std::int32_t width = layout_.Fields().front().KeyWidth;
  return 1 + (compare_length > 0 ? std::min(compare_length, width) : width);
}

void TIndexRange::Fill(TKey& key, std::int32_t from, bool lowest) const {
  layout_.FillKey(key, from, lowest);
}

// Moves the compared prefix to its neighbour in index order, where up means toward later keys. In
// a descending field that lowers the bytes. False means no neighbour exists, so the caller's range
// is empty.
bool TIndexRange::Step(TKey& key, std::int32_t length, bool up) const {
  const TKeyField& field = layout_.Fields().front();
  // A value's presence byte stays 1; only a NULL's compare (length 1) steps the byte itself.
  const std::int32_t first = length == 1 ? 0 : 1;
  const bool increment = up != field.Descending;
  // Kept for the locale check below, because repeated steps build on the changed key.
  const TKey original = key;
  const bool collated = cursor_.Locale() != 0 && field.IsString && length > 1;
  if (collated) {
    // Past the text's terminator a byte marks a bound just after (or before) the text itself,
    // which byte steps inside the text could not give under a locale's order.
    const auto text_begin = key.begin() + 1;
    const auto compared_end = key.begin() + length;
    if (std::find(text_begin, compared_end, std::uint8_t{0}) != compared_end) {
      key[static_cast<std::size_t>(length - 1)] = increment ? 0x01 : 0xFF;
      return true;
    }
  }
  // Under a locale some bytes sort equal: step until the order really moves.
  for (int attempt = 0; attempt < 256; ++attempt) {
    std::int32_t at = length - 1;
    // Works as a carry from the last byte backwards. Up from 01 12 FF gives 01 13 00, and down
    // from there gives 01 12 FF again. Running past first means overflow: stepping NULL down in an
    // ascending field wraps byte 0 and fails.
    for (; at >= first; --at) {
      std::uint8_t& byte = key[static_cast<std::size_t>(at)];
      if (increment) {
        if (++byte != 0x00) break;
      } else {
        if (byte-- != 0x00) break;
      }
    }
    if (at < first) return false;
    if (!collated) return true;
    const int order = layout_.CompareKeys(key.data(), original.data(), length);
    if (up ? order > 0 : order < 0) return true;
  }
  return false;
}

// Produces inclusive bounds and returns false when nothing can lie between them; low and high are
// then not to be used. With keep_nulls an ordering range may take in the NULL keys, which the
// halves of <> and NOT BETWEEN want.
bool TIndexRange::BuildRangeKeys(TExpCode op, bool keep_nulls, bool value_is_null,
                                 const TKey& value, std::int32_t compare_length, TKey& low,
                                 TKey& high) const {
  const TKeyField& field = layout_.Fields().front();
  // Has to precede values_only. As an ordering, this NULL range would have its presence bytes set
  // to 1 below and miss the NULL keys it is meant to find.
  if (!field.IsString && value_is_null &&
      (op == kCodeGreaterEqual || op == kCodeLessEqual)) {
    op = kCodeEqual;
  }
  const bool values_only = !field.IsString && !keep_nulls && IsOrdering(op);
  if (field.Descending) op = Mirrored(op);
  const std::int32_t compared = ComparedBytes(value_is_null, compare_length);
  low = value;
  high = value;
  switch (op) {
    case kCodeGreater:
      // Steps past the value first and then fills the rest with the lowest bytes, so every key
      // equal in the compared part is left out, whatever its later fields hold.
      if (!Step(low, compared, true)) return false;
      Fill(low, compared, true);
      high = HighestKey();
      break;
    case kCodeGreaterEqual:
      // No step here: the lowest tail places the bound before all keys that share the value.
      Fill(low, compared, true);
      high = HighestKey();
      break;
    case kCodeLess:
      low = LowestKey();
      if (!Step(high, compared, false)) return false;
      Fill(high, compared, false);
      break;
    case kCodeLessEqual:
      low = LowestKey();
      Fill(high, compared, false);
      break;
    default:  // = and <> (whose caller inverts or splits the range)
      Fill(low, compared, true);
      Fill(high, compared, false);
      break;
  }
  // The open end of the range would otherwise reach the NULL keys. In an ascending field "<= 10"
  // starts at the lowest key, whose presence byte is raised here to that of a value. String fields
  // skip this and keep their NULL keys.
  if (values_only) {
    low[0] = 1;
    high[0] = 1;
  }
  return layout_.CompareKeys(low.data(), high.data(), KeySize()) <= 0;
}

TIndexRange::TKey TIndexRange::LowestKey() const {
  TKey key(static_cast<std::size_t>(KeySize()), 0);
  Fill(key, 0, true);
  return key;
}

TIndexRange::TKey TIndexRange::HighestKey() const {
  TKey key(static_cast<std::size_t>(KeySize()), 0);
  Fill(key, 0, false);
  return key;
}

// The order check makes crossed bounds count as 0 before the tree is walked.
std::int32_t TIndexRange::CountKeysInRange(const TKey& low, const TKey& high) {
  if (layout_.CompareKeys(low.data(), high.data(), KeySize()) > 0) return 0;
  return CountKeysBetween(file_, layout_, low.data(), high.data());
}

// Replaces the bitmap's content, whereas AddKeysInRange keeps the bits already set.
void TIndexRange::MarkKeysInRange(const TKey& low, const TKey& high, TDataBitmap& bitmap) {
  bitmap.ClearAll();
  AddKeysInRange(low, high, bitmap);
}

void TIndexRange::AddKeysInRange(const TKey& low, const TKey& high, TDataBitmap& bitmap) {
  // One descent to the first key, then along the leaf links: no ranks are needed to mark.
  MarkLeafRange(file_, layout_, low.data(), high.data(), bitmap);
}

// For strings NULL acts as the lowest value: nothing is below it, but ">" still selects the
// strings that have a value. Other types match neither "<" nor ">", while ">=" and "<=" become
// equality in BuildRangeKeys.
bool TIndexRange::NullConstantSelectsNothing(TExpCode op) const {
  if (FirstFieldIsString()) return op == kCodeLess;
  return op == kCodeGreater || op == kCodeLess;
}

bool TIndexRange::ConditionValue(TExpCode op, const TExpToken* constant, TKey& value,
                                 bool& value_is_null) const {
  return ValueKey(constant, value, value_is_null) &&
         !(value_is_null && NullConstantSelectsNothing(op));
}

// A result of 0 does not prove that no record matches: it is also returned for an index without
// statistics and for a constant that does not convert.
std::int32_t TIndexRange::CountCondition(TExpCode op, const TExpToken* constant,
                                         std::int32_t compare_length) {
  if (KeepsNoStatistics()) return 0;
  TKey value;
  bool value_is_null = false;
  if (!ConditionValue(op, constant, value, value_is_null)) return 0;
  TKey low;
  TKey high;
  if (op == kCodeNotEqual && (compare_length > 0 || value_is_null)) {
    TIndexNavigator navigator(file_, layout_);
    const std::int32_t equal =
        BuildRangeKeys(kCodeEqual, false, value_is_null, value, compare_length, low, high)
            ? CountKeysInRange(low, high)
            : 0;
    // Subtracts the equal keys from the total: with 100 keys, 10 of them NULL, "<> NULL" gives 90.
    return std::max(0, navigator.TotalKeys() - equal);
  }
  if (op == kCodeNotEqual) {
    std::int32_t count = 0;
    // Both halves keep NULL keys, so a NULL counts as different from the value.
    if (BuildRangeKeys(kCodeLess, true, false, value, compare_length, low, high)) {
      count += CountKeysInRange(low, high);
    }
    if (BuildRangeKeys(kCodeGreater, true, false, value, compare_length, low, high)) {
      count += CountKeysInRange(low, high);
    }
    return count;
  }
  return BuildRangeKeys(op, false, value_is_null, value, compare_length, low, high)
             ? CountKeysInRange(low, high)
             : 0;
}

void TIndexRange::MarkUnion(const TKey& low1, const TKey& high1, const TKey& low2,
                            const TKey& high2, bool first, bool second, TDataBitmap& bitmap) {
  // Cleared even if both flags are false. A false flag means that its pair of bounds is unusable
  // and must not be walked.
  bitmap.ClearAll();
  if (first) AddKeysInRange(low1, high1, bitmap);
  if (second) AddKeysInRange(low2, high2, bitmap);
}

// Adds to the bitmap without clearing it, so several conditions can be gathered into one. Not for
// <>, which BuildRangeKeys would treat as equality.
void TIndexRange::AddCondition(TExpCode op, const TExpToken* constant,
                               std::int32_t compare_length, TDataBitmap& bitmap) {
  TKey value;
  bool value_is_null = false;
  if (!ConditionValue(op, constant, value, value_is_null)) return;
  TKey low;
  TKey high;
  if (BuildRangeKeys(op, false, value_is_null, value, compare_length, low, high)) {
    AddKeysInRange(low, high, bitmap);
  }
}

void TIndexRange::MarkCondition(TExpCode op, const TExpToken* constant,
                                std::int32_t compare_length, TDataBitmap& bitmap) {
  bitmap.ClearAll();
  if (op != kCodeNotEqual) {
    AddCondition(op, constant, compare_length, bitmap);
    return;
  }
  TKey value;
  bool value_is_null = false;
  // Returns before any inversion; otherwise a constant that does not convert would select every
  // record instead of none.
  if (!ConditionValue(op, constant, value, value_is_null)) return;
  TKey low;
  TKey high;
  if (compare_length > 0 || value_is_null) {
    // Everything but the = range; the caller drops the deleted slots the inversion sets.
    if (BuildRangeKeys(kCodeEqual, false, value_is_null, value, compare_length, low, high)) {
      AddKeysInRange(low, high, bitmap);
    }
    bitmap.Invert();
    return;
  }
  TKey low2;
  TKey high2;
  const bool below = BuildRangeKeys(kCodeLess, true, false, value, compare_length, low, high);
  const bool above = BuildRangeKeys(kCodeGreater, true, false, value, compare_length, low2, high2);
  MarkUnion(low, high, low2, high2, below, above, bitmap);
}

void TIndexRange::MarkBetween(const TExpToken* low_value, const TExpToken* high_value,
                              bool not_between, TDataBitmap& bitmap) {
  bitmap.ClearAll();
  TKey low_key;
  TKey high_key;
  bool low_null = false;
  bool high_null = false;
  if (!ValueKey(low_value, low_key, low_null) || !ValueKey(high_value, high_key, high_null)) {
    return;
  }
  // With one NULL bound a non-string column matches nothing, for NOT BETWEEN as well. Two NULL
  // bounds go on: BETWEEN then finds the NULL keys, NOT BETWEEN the others.
  if (!FirstFieldIsString() && low_null != high_null) return;
  TKey low;
  TKey high;
  if (!not_between) {
    // The intersection of ">= low" and "<= high", whichever way the field sorts.
    TKey low2;
    TKey high2;
    if (!BuildRangeKeys(kCodeGreaterEqual, false, low_null, low_key, 0, low, high) ||
        !BuildRangeKeys(kCodeLessEqual, false, high_null, high_key, 0, low2, high2)) {
      return;
    }
    // The later low and the earlier high remain. BETWEEN 5 AND 9 on an ascending field combines 5
    // to the end with the first value to 9, leaving 5 to 9.
    if (layout_.CompareKeys(low2.data(), low.data(), KeySize()) > 0) low = low2;
    if (layout_.CompareKeys(high2.data(), high.data(), KeySize()) < 0) high = high2;
    MarkKeysInRange(low, high, bitmap);
    return;
  }
  TKey low2;
  TKey high2;
  // The two ranges lie outside the bounds: NOT BETWEEN 5 AND 9 marks values below 5, values above
  // 9 and, through keep_nulls, the NULL keys.
  const bool below = BuildRangeKeys(kCodeLess, true, low_null, low_key, 0, low, high);
  const bool above = BuildRangeKeys(kCodeGreater, true, high_null, high_key, 0, low2, high2);
  MarkUnion(low, high, low2, high2, below, above, bitmap);
}

}  // namespace dbe
