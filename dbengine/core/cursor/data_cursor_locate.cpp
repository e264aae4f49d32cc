// Finding the first record with given field values: through an index whose first fields are
// those, or by reading the records in view in order.
#include <algorithm>
#include <string_view>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

namespace {

// Field numbers a remote locate carries.
constexpr std::int32_t kMaxLocateFields = 128;

}  // namespace

// The wanted fields must be the candidate's first fields, in the same order. With allow_prefix the
// candidate may go on after them: fields 3, 5 match an index on 3, 5, 7 but not one on 5, 3.
bool TDataCursor::IndexMatchesFields(const TIndexDescriptor& wanted,
                                     const TIndexDescriptor& candidate, bool allow_prefix,
                                     bool compare_directions) const {
  if (!allow_prefix && candidate.FieldCount != wanted.FieldCount) return false;
  if (candidate.FieldCount < wanted.FieldCount) return false;
  if (compare_directions && candidate.Descending != wanted.Descending) return false;
  bool any_string = false;
  for (std::size_t i = 0; i < wanted.FieldCount && i < static_cast<std::size_t>(kMaxIndexFields);
       ++i) {
    const std::uint16_t number = wanted.FieldNumbers[i];
    if (candidate.FieldNumbers[i] != number) return false;
    if (compare_directions && candidate.DescendingFields[i] != wanted.DescendingFields[i]) {
      return false;
    }
    if (const TFieldDescriptor* field = fields_.ByNumber(number)) {
      any_string = any_string || field->DataType == kDataTypeString;
    }
  }
  // Case handling only matters to text: without a string field among the wanted ones, an index of
  // either kind will do.
  return !any_string || candidate.CaseInsensitive == wanted.CaseInsensitive;
}

// Takes the lowest-numbered index that starts with these fields, and leaves index_number untouched
// when there is none.
bool TDataCursor::FindIndexForFields(std::int32_t field_count,
                                     std::span<const std::uint16_t> field_numbers,
                                     bool case_insensitive, bool compare_directions,
                                     std::int32_t& index_number) const {
  if (!Active() || field_count <= 0) return false;
  TIndexDescriptor wanted;
  wanted.FieldCount = static_cast<std::uint8_t>(
      std::min<std::size_t>({static_cast<std::size_t>(field_count), field_numbers.size(),
                             static_cast<std::size_t>(kMaxIndexFields)}));
  std::copy_n(field_numbers.begin(), wanted.FieldCount, wanted.FieldNumbers.begin());
  wanted.CaseInsensitive = case_insensitive;
  const TIndexFile& index_file = table_->IndexFile();
  // The bound is inclusive: index 0 is tried as well as the numbers up to GetIndexCount().
  for (std::int32_t index = 0; index <= index_file.GetIndexCount(); ++index) {
    if (IndexMatchesFields(wanted, index_file.GetIndexDescriptor(index), true,
                           compare_directions)) {
      index_number = index;
      return true;
    }
  }
  return false;
}

// Searches under index_number, switching to it for the search if need be, then returns to the
// remembered index and stands on the same record there.
bool TDataCursor::LocateWithIndex(std::int32_t index_number, std::span<const std::uint8_t> values,
                                  std::int32_t field_count, bool nearest,
                                  std::int32_t partial_length, std::span<std::uint8_t> output) {
  const std::int32_t remembered = active_index_;
  const bool same_index = remembered == index_number;
  if (!same_index) SelectIndex(index_number);
  std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
  BuildKey(values, key);
  std::int32_t compared = 0;
  // SearchBuiltKey sets compared to the number of key bytes that count, and loads the record it
  // lands on, which the check below reads.
  bool found = SearchBuiltKey(key, field_count, nearest, partial_length, compared);
  // Confirm on the record itself: its key under the searched index over the compared length.
  std::vector<std::uint8_t> current(key.size(), 0);
  if (found) {
    key_layout_->BuildKey(CurrentRecord(), current);
    // Only the compared bytes decide: with two fields located through a three-field index, the
    // third may hold anything.
    found = CompareKeys(current.data(), key.data(), compared) == 0;
  }
  if (!same_index) {
    // The found record is copied before the index changes, since its key must be built again in
    // the remembered index's layout.
    const std::vector<std::uint8_t> record = CurrentRecord();
    SelectIndex(remembered);
    std::vector<std::uint8_t> back(static_cast<std::size_t>(GetKeySize()), 0);
    if (Navigator().TotalKeys() > 0 && found) {
      BuildKey(record, back);
      Navigator().RecalcRange();
      SeekKey(back.data(), true, false);
      LoadCurrentRecord();
    } else {
      // After a miss through another index the cursor stands on the first record, not where it
      // stood before the call.
      Navigator().MoveToFirst();
      LoadCurrentRecord();
    }
  }
  if (found && !output.empty()) CopyCurrentRecord(output);
  return found;
}

// Reads the records in view from the first one on and stops at the first that passes the filters
// and equals the values in each field. A hit leaves the cursor there; a miss takes it back to its
// starting key.
bool TDataCursor::LocateWithFilter(std::int32_t field_count,
                               std::span<const std::uint16_t> field_numbers,
                               std::span<const std::uint8_t> values, bool case_insensitive,
                               std::int32_t partial_length) {
  TIndexNavigator& navigator = Navigator();
  const std::vector<std::uint8_t> start_key = navigator.CurrentKey();
  const bool had_current = navigator.HasCurrent();
  const auto matches = [&]() {
    for (std::int32_t i = 0; i < field_count; ++i) {
      const TFieldDescriptor& field = GetFieldDesc(field_numbers[static_cast<std::size_t>(i)]);
      CheckFieldPlacement(field, values.size());
      std::vector<std::uint8_t> want(static_cast<std::size_t>(FieldValueBytes(field)));
      std::vector<std::uint8_t> have(want.size());
      const bool want_null = ReadFieldValue(field, values, want);
      const bool have_null = ReadFieldValue(field, CurrentRecord(), have);
      // Null equals only null: one null side is a mismatch, while two nulls agree and the next
      // field decides.
      if (want_null || have_null) {
        if (want_null != have_null) return false;
        continue;
      }
      if (field.DataType == kDataTypeString) {
        const bool last = i == field_count - 1;
        const auto text = [](const std::vector<std::uint8_t>& bytes) {
          return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        };
        // The partial length applies to the last field only. With two string fields and a length
        // of 3, the first is compared with 0, the second with 3.
        const std::int32_t n = last && partial_length > 0 ? partial_length : 0;
        if (CompareLocaleText(locale_, text(want), text(have), case_insensitive, n) != 0) {
          return false;
        }
      } else if (want != have) {
        return false;
      }
    }
    return true;
  };
  for (bool more = navigator.MoveToFirst(); more && !navigator.Eof(); navigator.MoveBy(1)) {
    // Both tests below read the cursor's current record, so it has to be loaded after each move.
    LoadCurrentRecord();
    if (RecordPassesFilters(CurrentRecord()) && matches()) return true;
  }
  // Not found: back where the cursor stood.
  if (had_current) {
    SeekKey(start_key.data(), true, false);
  } else {
    navigator.SetToNothing();
  }
  // The current record still holds the last one scanned until it is loaded again for the restored
  // position.
  LoadCurrentRecord();
  return false;
}

bool TDataCursor::Locate(std::int32_t field_count, std::span<const std::uint16_t> field_numbers,
                         std::span<const std::uint8_t> values, bool case_insensitive,
                         std::int32_t partial_length, std::span<std::uint8_t> output) {
  if (values.empty() || field_count <= 0 ||
      field_numbers.size() < static_cast<std::size_t>(field_count)) {
    return false;
  }
  if (remote_) {
    // The numbers go as a block of 128 two-byte numbers, the values as a whole record.
    std::vector<std::uint8_t> numbers(kMaxLocateFields * 2, 0);
    for (std::int32_t i = 0; i < std::min(field_count, kMaxLocateFields); ++i) {
      // Low byte first: field number 300 (0x012C) goes as 0x2C, 0x01. Unused places stay zero.
      numbers[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(field_numbers[static_cast<std::size_t>(i)]);
      numbers[static_cast<std::size_t>(i) * 2 + 1] =
          static_cast<std::uint8_t>(field_numbers[static_cast<std::size_t>(i)] >> 8);
    }
    return RemoteSearch(
        REQUEST_LOCATE,
        [&](TRemoteCall& call) {
          call.Write(field_count).WriteData(numbers).WriteData(values).Write(case_insensitive)
              .Write(partial_length).Write(!output.empty());
        },
        output);
  }
  BeginRead();
  // Declared after BeginRead, so the lock is given up on each way out from here, an exception
  // included, and not if BeginRead itself throws.
  struct TEndRead {
    TDataCursor& cursor;
    ~TEndRead() { cursor.ReadUnlockTable(); }
  } end_read{*this};
  std::int32_t index = 0;
  bool found = false;
  // An active range belongs to the active index, so another index is not used while one is set;
  // the scan then stays within the range.
  if (FindIndexForFields(field_count, field_numbers, case_insensitive, false, index) &&
      (!Navigator().RangeActive() || index == active_index_)) {
    if (partial_length > 0) {
      // The last field counts only by its beginning, so one field fewer is passed as whole. For
      // two fields and a length of 3, SearchBuiltKey compares the first field's key bytes plus 3 +
      // 1 more.
      found = LocateWithIndex(index, values, field_count - 1, true, partial_length);
    } else {
      found = LocateWithIndex(index, values, field_count, false, 0);
    }
  } else {
    found = LocateWithFilter(field_count, field_numbers, values, case_insensitive, partial_length);
  }
  // Neither search was given the output, so it is filled here, on a hit only; a miss leaves the
  // caller's buffer as it was.
  if (found && !output.empty()) CopyCurrentRecord(output);
  return found;
}

}  // namespace dbe
