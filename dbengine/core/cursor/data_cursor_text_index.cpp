// The cursor's side of the full-text index: the indexed string and memo fields' texts taken
// from record buffers and BLOB values for the upkeep of record changes, the per-record
// TEXTSEARCH and TEXTOCCURS, and the index search and estimate the filters use.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/textindex/full_text_index.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

// The table's read lock for a search, released however it ends. A caller that already holds
// a lock of the table (a filter's scan, a write) keeps it: the locks do not nest.
class TReadLockScope {
 public:
  explicit TReadLockScope(TDataCursor& cursor) : cursor_(cursor) {
    // An inactive cursor has no table to lock. The scope stays empty, and WithTextIndex then
    // raises the error.
    if (!cursor.Active()) return;
    const TDataTableLocks* locks = cursor.Table()->TableLocks;
    constexpr std::uint8_t kHeld = TDataTableLocks::kReadLocked | TDataTableLocks::kWriteLocked |
                                   TDataTableLocks::kTransLocked;
    // Any of the three lock kinds is enough to read under. Its holder also releases it, so locked_
    // stays false.
    if (locks != nullptr && (locks->Flags & kHeld) != 0) return;
    cursor_.ReadLockTable();
    locked_ = true;
  }
  TReadLockScope(const TReadLockScope&) = delete;
  TReadLockScope& operator=(const TReadLockScope&) = delete;
  ~TReadLockScope() {
    if (!locked_) return;
    try {
      cursor_.ReadUnlockTable();
    } catch (...) {  // a destructor passes nothing on; the search's own error matters more
    }
  }

 private:
  TDataCursor& cursor_;
  // True only when this scope took the lock itself; the destructor then gives back exactly that
  // one.
  bool locked_ = false;
};

// One indexed field of a record: its text, or nothing when NULL.
struct TIndexedText {
  // Points into the table's field list and owns nothing, so it is good only while that list
  // stands.
  const TFieldDescriptor* Field = nullptr;
  std::optional<std::string> Text;
};

bool IsMemo(const TFieldDescriptor& field) {
  return field.DataType == kDataTypeBlob && field.SubType == kSubTypeMemo;
}

// The string and memo fields of the text index with their texts: strings from the record, memos
// (up to their first zero byte) through read_memo, which the record's BLOB fields lead to. Wide
// strings hold no 8-bit words; a field that does not lie inside the record is left to the
// header checks.
template <typename ReadMemo>
std::vector<TIndexedText> IndexedTexts(const TIndexDescriptor& text_index,
                                       const std::vector<TFieldDescriptor>& fields,
                                       std::span<const std::uint8_t> record, ReadMemo read_memo) {
  // A NULL field still gets an entry, without text. Two records of the same table and size
  // therefore give lists that match place by place, which UpdateRecordTextWords relies on.
  std::vector<TIndexedText> texts;
  for (std::int32_t i = 0; i < text_index.FieldCount && i < kMaxIndexFields; ++i) {
    const std::uint16_t number = text_index.FieldNumbers[static_cast<std::size_t>(i)];
    // Field numbers count from 1, so number 3 is fields[2]. A number of 0 or one past the list is
    // passed over.
    if (number == 0 || number > fields.size()) continue;
    const TFieldDescriptor& field = fields[number - 1u];
    if (IsMemo(field)) {
      std::optional<std::vector<std::uint8_t>> value = read_memo(field);
      TIndexedText& indexed = texts.emplace_back(TIndexedText{&field, std::nullopt});
      if (!value) continue;
      const auto end = std::ranges::find(*value, std::uint8_t{0});
      indexed.Text = std::string(value->begin(), end);
      continue;
    }
    if (field.DataType != kDataTypeString || field.SubType == kSubTypeWideChar) continue;
    // A field is a NULL flag byte followed by its value. With offset 10 and size 20 the flag is
    // byte 10, the value bytes 11 to 30, and the record must have at least 31 bytes.
    const std::size_t value = field.Offset + 1u;
    if (value + field.PhysicalSize > record.size()) continue;
    TIndexedText& indexed = texts.emplace_back(TIndexedText{&field, std::nullopt});
    if (record[field.Offset] == 0) continue;  // NULL
    const std::string_view stored(reinterpret_cast<const char*>(record.data() + value),
                                  field.PhysicalSize);
    // A value shorter than its field ends at the first zero byte; one that fills the field has
    // none and is taken whole.
    indexed.Text = std::string(stored.substr(0, stored.find('\0')));
  }
  return texts;
}

// The texts of a record being written: memo values come from the BLOB fields of blob_values
// (the caller's record, whose fields may name open buffers) when given, else of the record.
std::vector<TIndexedText> RecordTexts(TDataCursor& cursor, std::span<const std::uint8_t> record,
                                      std::span<const std::uint8_t> blob_values = {}) {
  // Only the memos switch to the caller's record; string fields are still read from record.
  const std::span<const std::uint8_t> memos = blob_values.empty() ? record : blob_values;
  const auto read_memo =
      [&cursor, memos](const TFieldDescriptor& field) -> std::optional<std::vector<std::uint8_t>> {
    // A BLOB field takes its flag byte and eight more, so offset 10 needs 19 bytes. Unlike a
    // string field that does not fit, this raises an error instead of being skipped.
    if (field.Offset + 1u + 8u > memos.size()) cursor.RaiseError(LEDRA_HEADERCORRUPT);
    if (memos[field.Offset] == 0) return std::nullopt;  // NULL
    return cursor.ReadBlobValue(field.FieldNumber, memos);
  };
  return IndexedTexts(cursor.GetIndexDesc(kTextIndexEntry),
                      cursor.Table()->DataFile().State().Fields(), record, read_memo);
}

// Tables without indexed fields skip the index work (and any doubt about its definition).
bool IndexesNoField(const TIndexDescriptor& text_index) { return text_index.FieldCount == 0; }

}  // namespace

// Built anew for each use, so changed parameters take effect with the next operation.
TTextWordRules TDataCursor::TextWordRules() {
  return TTextWordRules(GetTextIndexParams(), GetSession().DataEngine().TextIndexWords(), locale_,
                        table_name_);
}

// Sets up the key layout, word rules and index for one operation and returns what work returns.
// All three end with the call, so work must not keep references to them. The return type is
// deduced, so this definition has to stand above the methods that use it.
template <typename Work>
auto TDataCursor::WithTextIndex(Work work) {
  // Checked first, as everything below goes through table_.
  if (!Active()) RaiseError(LEDRA_HEADERCORRUPT);
  TIndexFile& index_file = table_->IndexFile();
  const std::optional<TKeyLayout> layout =
      TKeyLayout::Make(kTextIndexEntry, index_file.GetIndexDescriptor(kTextIndexEntry),
                       table_->DataFile().State().Fields(), StoredRecordSize(), locale_);
  // No layout can be made from this index definition and these fields, so the index cannot be used
  // at all.
  if (!layout) RaiseError(LEDRA_HEADERCORRUPT);
  const TTextWordRules rules = TextWordRules();
  TFullTextIndex index(index_file, *layout, rules);
  return work(index, rules);
}

void TDataCursor::AddRecordTextWords(std::span<const std::uint8_t> record,
                                     std::int32_t record_slot,
                                     std::span<const std::uint8_t> blob_values) {
  // Checked before WithTextIndex, which would raise an error for a definition it cannot lay out.
  if (IndexesNoField(GetIndexDesc(kTextIndexEntry))) return;
  WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    for (const TIndexedText& field : RecordTexts(*this, record, blob_values)) {
      // A NULL field has no words to enter.
      if (!field.Text) continue;
      index.AddTextWords(field.Field->FieldNumber, field.Field->Name, record_slot,
                         RecordIDOf(record), *field.Text);
    }
  });
}

bool TDataCursor::UpdateRecordTextWords(std::span<const std::uint8_t> old_record,
                                        std::span<const std::uint8_t> new_record,
                                        std::int32_t record_slot,
                                        std::span<const std::uint8_t> new_blob_values) {
  if (IndexesNoField(GetIndexDesc(kTextIndexEntry))) return false;
  return WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    // The old memos come from the old record's own BLOB fields, which must still be readable at
    // this point; only the new ones may come from the caller's buffers.
    const std::vector<TIndexedText> old_texts = RecordTexts(*this, old_record);
    const std::vector<TIndexedText> new_texts = RecordTexts(*this, new_record, new_blob_values);
    bool changed = false;
    for (std::size_t i = 0; i < old_texts.size() && i < new_texts.size(); ++i) {
      const TIndexedText& before = old_texts[i];
      const TIndexedText& after = new_texts[i];
      if (!before.Text && !after.Text) continue;
      // The update stands left of the ||, so it runs for each pair. With changed in front, the
      // first changed field would keep the later ones from being updated. A NULL on one side
      // counts as empty text: going from NULL to "red fox" only adds words.
      changed = index.UpdateTextWords(after.Field->FieldNumber, after.Field->Name, record_slot,
                                      RecordIDOf(old_record), before.Text.value_or(""),
                                      RecordIDOf(new_record), after.Text.value_or("")) ||
                changed;
    }
    return changed;
  });
}

// The words to remove are worked out from the record's texts, so this must run while its memo
// values can still be read.
void TDataCursor::DeleteRecordTextWords(std::span<const std::uint8_t> record) {
  if (IndexesNoField(GetIndexDesc(kTextIndexEntry))) return;
  WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    for (const TIndexedText& field : RecordTexts(*this, record)) {
      if (!field.Text) continue;
      index.RemoveTextWords(field.Field->FieldNumber, field.Field->Name, RecordIDOf(record),
                            *field.Text);
    }
  });
}

void TDataCursor::RebuildTextIndexWords() {
  // Set ahead of the early return, so that it also holds for a table without indexed fields.
  if (text_params_) text_params_changed_ = true;
  if (IndexesNoField(GetIndexDesc(kTextIndexEntry))) return;
  TDataFile& data_file = table_->DataFile();
  std::vector<std::uint8_t> record;
  // Slots count from 1. Nothing in this loop clears the index: the words are added to what it
  // already holds.
  for (std::int32_t slot = 1; slot <= data_file.State().LastRecordNumber(); ++slot) {
    {
      // The handle lives only in this inner block. The bytes are copied out, so the record is no
      // longer held when the index work and the memo reads begin.
      const TRecordHandle stored(data_file, slot);
      if (stored->GetRecordStatus() != kRecordActive) continue;
      record.assign(stored.Bytes().begin(), stored.Bytes().end());
    }
    AddRecordTextWords(record, slot);
  }
}

// Compares each indexed text with the index and stops at the first field that does not agree. NULL
// fields are not looked up, and a table without indexed fields passes.
bool TDataCursor::CheckRecordTextWords(std::span<const std::uint8_t> record,
                                       std::int32_t record_slot) {
  if (IndexesNoField(GetIndexDesc(kTextIndexEntry))) return true;
  return WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    for (const TIndexedText& field : RecordTexts(*this, record)) {
      if (!field.Text) continue;
      if (!index.CheckTextWords(field.Field->FieldNumber, field.Field->Name, record_slot,
                                RecordIDOf(record), *field.Text)) {
        return false;
      }
    }
    return true;
  });
}

void TDataCursor::AddFieldTextWords(std::uint16_t field_number, std::int32_t record_slot,
                                    std::int32_t record_id, std::string_view text) {
  // For a caller that already has the field's text. Unlike the record methods, this one and the
  // two below do not first ask whether the table indexes any field.
  WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    index.AddTextWords(field_number, GetTableFieldDesc(field_number).Name, record_slot, record_id,
                       text);
  });
}

void TDataCursor::RemoveFieldTextWords(std::uint16_t field_number, std::int32_t record_id,
                                       std::string_view text) {
  WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    index.RemoveTextWords(field_number, GetTableFieldDesc(field_number).Name, record_id, text);
  });
}

bool TDataCursor::UpdateFieldTextWords(std::uint16_t field_number, std::int32_t record_slot,
                                       std::int32_t old_record_id, std::string_view old_text,
                                       std::int32_t new_record_id, std::string_view new_text) {
  return WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    // Both record IDs go along, as the old text belongs to the old ID and the new text to the new
    // one. The result tells whether the index changed.
    return index.UpdateTextWords(field_number, GetTableFieldDesc(field_number).Name, record_slot,
                                 old_record_id, old_text, new_record_id, new_text);
  });
}

bool TDataCursor::TextSearch(const std::string& field_name, std::string_view text,
                             std::string_view search_text) {
  // The record's own text decides: a table without indexed fields searches the same way.
  return TextWordRules().TextSearch(field_name, text, search_text);
}

std::int32_t TDataCursor::TextOccurs(const std::string& field_name, std::string_view text,
                                     std::string_view search_text) {
  // Counts by the same word rules as TextSearch, in the text passed in, without searching the
  // index.
  return TextWordRules().TextOccurs(field_name, text, search_text);
}

void TDataCursor::TextSearchRecords(std::uint16_t field_number, std::string_view search_text,
                                    TDataBitmap& records) {
  // Declared ahead of the index work, so the lock covers the search and the record checks and is
  // released last.
  const TReadLockScope lock(*this);
  WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    TDataFile& data_file = table_->DataFile();
    // The search uses this to test the slots it finds. Any status but deleted counts here, while
    // RebuildTextIndexWords takes only active records.
    const auto is_active = [&data_file](std::int32_t slot) {
      const TRecordHandle record(data_file, slot);
      return record->GetRecordStatus() != kRecordDeleted;
    };
    index.SearchRecords(field_number, GetTableFieldDesc(field_number).Name, search_text,
                        data_file.State().LastRecordNumber(), records, is_active);
  });
}

std::int32_t TDataCursor::EstimateTextSearchCount(std::uint16_t field_number,
                                                  std::string_view search_text) {
  const TReadLockScope lock(*this);
  return WithTextIndex([&](TFullTextIndex& index, const TTextWordRules&) {
    // Gets no status test as in TextSearchRecords, so the number is an estimate and may differ
    // from the records a search yields.
    return index.EstimateSearchCount(field_number, GetTableFieldDesc(field_number).Name,
                                     search_text);
  });
}

}  // namespace dbe
