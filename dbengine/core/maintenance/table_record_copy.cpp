/*
 * Copies records from one open cursor to another and prepares the definition from which the target
 * is created. For a copy of a cursor's shown fields, DefineShownFieldCopy rewrites the definition
 * and returns the field numbers that CopyRecordsInto takes as shown_fields. Without that list,
 * fields are paired by name and the source is read by its table's numbering. CopyRecordsInto walks
 * the source once, sends BLOB fields through CopyBlobValue, and sets the target's header counters
 * after the last record.
 */
#include "dbengine/core/maintenance/table_record_copy.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "dbengine/core/records/blob_buffer.h"
#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/maintenance/table_rebuild.h"
#include "dbengine/core/records/field_list.h"
#include "dbengine/core/values/field_data_type.h"

namespace dbe {
namespace {

// RecordID (4 bytes) and RecordHash (16 bytes), side by side after the prefix value.
constexpr std::size_t kIdAndHashBytes = 20;

// RecordID and RecordHash have reserved numbers and pass whatever the field count is. With a count
// of 3, an index over fields 2 and 4 fails. An index without fields passes, which
// KeepIndexesWithin relies on.
bool FieldsWithin(const TIndexDescriptor& index, std::int32_t field_count) {
  for (std::size_t k = 0; k < index.FieldCount && k < index.FieldNumbers.size(); ++k) {
    const std::uint16_t number = index.FieldNumbers[k];
    if (number != kRecordIDFieldNumber && number != kRecordHashFieldNumber &&
        number > field_count) {
      return false;
    }
  }
  return true;
}

}  // namespace

void CopyBlobValue(TDataCursor& source, std::int32_t source_field,
                   std::span<std::uint8_t> source_record, TDataCursor& target,
                   std::int32_t target_field, std::span<std::uint8_t> target_record,
                   bool source_table_numbering) {
  const bool by_table = source_table_numbering;
  // Sized by the same numbering that the read below uses, since one number can mean different
  // fields in the cursor and in its table. Only the NULL answer of that read is used; the contents
  // come from GetBlob.
  std::vector<std::uint8_t> reference(by_table ? source.GetTableFieldDesc(source_field).PhysicalSize
                                               : source.GetFieldDesc(source_field).PhysicalSize);
  const bool is_null = by_table ? source.GetTableField(source_field, source_record, reference)
                                : source.GetField(source_field, source_record, reference);
  if (is_null) {
    target.PutTableField(target_field, target_record, std::nullopt);
    return;
  }
  const std::int32_t size =
      source.OpenBlob(source_field, source_record, kBlobRead, by_table, true);
  // A negative size would turn into a huge length in the cast, so it counts as 0.
  std::vector<std::uint8_t> contents(static_cast<std::size_t>(std::max(size, 0)));
  const std::int32_t read =
      source.GetBlob(source_field, source_record, 0, contents.data(), size, by_table);
  // Trims to what was really read: if 100 bytes were expected and 80 came, 80 are written.
  contents.resize(static_cast<std::size_t>(std::max(read, 0)));
  target.OpenBlob(target_field, target_record, kBlobReadWrite, true, true);
  // The put starts at offset 0 and overwrites only its own length, so the BLOB is emptied first to
  // keep no older tail behind shorter contents.
  target.TruncateBlob(target_field, target_record, 0, true);
  target.PutBlob(target_field, target_record, 0, contents.data(),
                 static_cast<std::int32_t>(contents.size()), true);
}

void CopyRecordsInto(TDataCursor& source, TDataCursor& target, const TOpenTableDefinition& from,
                     std::span<const std::int32_t> shown_fields) {
  // These three switches stay set on the target after the copy; nothing here puts them back.
  target.KeepRecordIDs = true;
  target.NoTriggers = true;
  target.NoConstraints = true;
  // Source and target field numbers of each target field.
  std::vector<std::tuple<std::int32_t, std::int32_t, bool>> field_pairs;  // and whether a BLOB
  // One value buffer serves all the non-BLOB fields, so it takes the size of the widest source
  // field. A narrower field is still handed over with the whole buffer.
  std::size_t widest = 0;
  const bool by_table = shown_fields.empty();
  const std::vector<TFieldDescriptor>& target_fields = target.Table()->DataFile().State().Fields();
  for (std::size_t i = 0; i < target_fields.size(); ++i) {
    const TFieldDescriptor& field = target_fields[i];
    std::optional<TFieldDescriptor> found;
    // By table, a target field finds its source by name. Otherwise position decides: with
    // shown_fields {2, 5}, the first target field reads cursor field 2, the second reads 5, and a
    // third has no source.
    if (by_table) {
      found = source.FindTableField(field.Name);
    } else if (i < shown_fields.size()) {
      found = source.GetFieldDesc(shown_fields[i]);
    }
    // A target field without a source gets no pair and keeps what ClearRecordBuffer gave it.
    if (!found) continue;
    field_pairs.emplace_back(found->FieldNumber, field.FieldNumber,
                             field.DataType == kDataTypeBlob);
    widest = std::max<std::size_t>(widest, found->PhysicalSize);
  }
  std::vector<std::uint8_t> source_record(static_cast<std::size_t>(source.GetRecordSize()));
  std::vector<std::uint8_t> target_record(static_cast<std::size_t>(target.GetRecordSize()));
  std::vector<std::uint8_t> value(widest);
  TCursorProgress progress(source, source.GetRecordCount());
  std::int64_t done = 0;
  source.SetToBegin();
  while (source.GetNextRecord(source_record) == 0) {
    target.ClearRecordBuffer(target_record);
    // Must follow the clearing of the buffer, which would otherwise wipe the RecordID just copied.
    std::copy_n(source_record.begin() + kRecordIDAt, kIdAndHashBytes,
                target_record.begin() + kRecordIDAt);
    for (const auto& [source_number, target_number, is_blob] : field_pairs) {
      if (is_blob) {
        CopyBlobValue(source, source_number, source_record, target, target_number, target_record,
                      by_table);
        continue;
      }
      // A record read through the cursor carries its computed fields' values.
      const bool is_null = by_table ? source.GetTableField(source_number, source_record, value)
                                    : source.GetField(source_number, source_record, value);
      target.PutTableField(target_number, target_record,
                           is_null ? std::nullopt
                                   : std::optional<std::span<const std::uint8_t>>(value));
    }
    // The hash is that of the copy: a value the field copy normalised (damaged bytes a repair
    // kept) would no longer match the source's.
    target.AppendRecord(target_record, false, true, false, true, false);
    // CopyBlobValue leaves the source's BLOBs open. Freeing them after each record keeps the copy
    // from holding the whole table's BLOBs at once.
    source.FreeAllBlobs(false);
    progress.Report(++done);
  }
  // Set after the appends so that the source's values are the final ones. If the source had given
  // out RecordID 10 and that record was deleted, the copy holds lower IDs but its counter still
  // says 10.
  TDataFileHeader& state = target.Table()->DataFile().State();
  state.SetLastAutoInc(from.Definition.LastAutoInc);
  state.SetLastRecordID(from.LastRecordID);
  // Follows the two setters, so that the counters are part of what is flushed.
  target.FlushBuffers(true, false, true, true, true);
  progress.Finish();
}

// Suppose the cursor has fields 1 (from table field 4), 2 (hidden), 3 (computed) and 4 (from table
// field 1). The copy gets fields 1, 2 and 3, the map holds 4 to 1 and 1 to 3, and an index over
// table field 1 becomes one over field 3. The result is {1, 3, 4}.
std::vector<std::int32_t> DefineShownFieldCopy(const TDataCursor& source,
                                               TTableDefinition& definition, bool copy_indexes) {
  std::vector<std::int32_t> shown;
  std::vector<TFieldDescriptor> fields;
  // The copy's number of each table field a plain shown field comes from.
  std::map<std::uint16_t, std::uint16_t> copied_from_table;
  for (const TFieldDescriptor& field : source.Fields().Fields()) {
    if (field.Hidden) continue;
    TFieldDescriptor stored = field;
    const auto number = static_cast<std::uint16_t>(fields.size() + 1);
    // emplace keeps the first entry, so a table field shown twice is indexed through its first
    // copy. Computed fields stay out of the map, so no index comes to rest on one.
    if (!field.Computed) copied_from_table.emplace(field.SourceFieldNumber, number);
    ClearRunTimeFields(stored);
    stored.Computed = false;
    stored.FieldNumber = number;
    // A RecordHash column is stored as the bytes it holds.
    if (stored.SubType == kSubTypeRecordHash) stored.SubType = kSubTypeNone;
    fields.push_back(std::move(stored));
    shown.push_back(field.FieldNumber);
  }
  definition.Fields = std::move(fields);
  // An index stays when every field of it is copied, under the copy's numbers.
  const auto renumber = [&](TIndexDescriptor& index) {
    for (std::size_t k = 0; k < index.FieldCount && k < index.FieldNumbers.size(); ++k) {
      std::uint16_t& number = index.FieldNumbers[k];
      if (number == kRecordIDFieldNumber || number == kRecordHashFieldNumber) continue;
      const auto found = copied_from_table.find(number);
      // The descriptor may already be partly renumbered here, so on false it must not be used as
      // it is; drop_unless_renumbered marks it for removal.
      if (found == copied_from_table.end()) return false;
      number = found->second;
    }
    return true;
  };
  // One past the last field: with 3 fields it is 4, which FieldsWithin rejects for a count of 3.
  // The call of KeepIndexesWithin below has to pass exactly one less.
  const auto beyond = static_cast<std::int32_t>(definition.Fields.size() + 1);
  const auto drop_unless_renumbered = [&](TIndexDescriptor& index) {
    // Numbered past the copy's fields, KeepIndexesWithin leaves it out.
    if (!renumber(index)) index.FieldNumbers[0] = static_cast<std::uint16_t>(beyond);
  };
  if (definition.PrimaryIndex.FieldCount > 0) drop_unless_renumbered(definition.PrimaryIndex);
  for (TIndexDescriptor& index : definition.SecondaryIndexes) drop_unless_renumbered(index);
  if (definition.TextIndex.FieldCount > 0) drop_unless_renumbered(definition.TextIndex);
  KeepIndexesWithin(definition, beyond - 1, copy_indexes);
  return shown;
}

// Primary and secondary indexes are filtered as one list. With a count of 3, a primary index over
// field 5 and secondary ones over 2 and 3, the index over 2 becomes primary and the one over 3
// stays secondary.
void KeepIndexesWithin(TTableDefinition& definition, std::int32_t field_count, bool copy_indexes) {
  if (!copy_indexes) {
    definition.PrimaryIndex = TIndexDescriptor{};
    definition.SecondaryIndexes.clear();
    definition.TextIndex = TIndexDescriptor{};
    return;
  }
  std::vector<TIndexDescriptor> kept;
  // An empty primary descriptor passes the test and stays in front, so no secondary index is
  // promoted over a default primary one.
  if (FieldsWithin(definition.PrimaryIndex, field_count)) kept.push_back(definition.PrimaryIndex);
  for (const TIndexDescriptor& index : definition.SecondaryIndexes) {
    if (FieldsWithin(index, field_count)) kept.push_back(index);
  }
  definition.PrimaryIndex = kept.empty() ? TIndexDescriptor{} : kept.front();
  // Skips the front entry, which is now the primary index. With nothing kept, the offset of 0
  // avoids stepping past the end of an empty vector.
  definition.SecondaryIndexes.assign(kept.begin() + (kept.empty() ? 0 : 1), kept.end());
  if (!FieldsWithin(definition.TextIndex, field_count)) definition.TextIndex = TIndexDescriptor{};
}

}  // namespace dbe
