// The engine's side of the clip workload: the clip table through the cursor, each phase from
// opening the table to closing it. The buffer settings are the clip store's; flushes are forced
// (each commit reaches the disk); loops of reads run as read batches, as a list's fetch does.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/filters/cursor_filters.h"
#include "clip_store_buffers.h"
#include "phase_span.h"
#include "platform/classlib/field_type.h"
#include "workload_rows.h"

namespace workload_engine {

using Bytes = std::vector<std::uint8_t>;
namespace wr = workload_rows;

// Field numbers; the extras follow from 7.
constexpr std::int32_t kIndex = 1;
// These numbers have to follow the order of the Fields list in Definition, which numbers its
// fields by position from 1. Moving a field there without changing its constant here would make
// the Put and Get calls address another column.
constexpr std::int32_t kParentId = 2;
constexpr std::int32_t kTitle = 3;
constexpr std::int32_t kCreated = 4;
constexpr std::int32_t kClipText = 5;
constexpr std::int32_t kClipData = 6;
// Extra i (0-based) is field kFirstExtra + i, so the 24 extras take the numbers 7 to 30.
constexpr std::int32_t kFirstExtra = 7;
// Number 0 selects the primary index and the secondary ones count from 1 in the order Definition
// lists them: ByParent is 1, ByCreated 2.
constexpr std::int32_t kByCreated = 2;  // index number
constexpr const char* kTable = "Clips";

using bench::ApplyClipStoreBuffers;

// Builds a descriptor without its number and offset, which depend on the neighbouring fields and
// are filled in by Definition. Size is given for text fields only and is 0 for the others.
inline dbe::TFieldDescriptor Field(const std::string& name, classlib::TFieldType type,
                                   std::uint16_t size) {
  dbe::TFieldDescriptor field;
  field.Name = name;
  field.DataType = dbe::FieldTypeToDataType[type];
  field.SubType = dbe::FieldTypeToSubType[type];
  field.Size = size;
  // Has to come after the type, subtype and size, since the descriptor is all it has to work from.
  // Definition needs the resulting PhysicalSize to place the next field.
  dbe::ComputePhysicalSize(field);
  return field;
}

inline dbe::TIndexDescriptor IndexOn(const char* name, std::uint16_t field, bool unique) {
  dbe::TIndexDescriptor index;
  index.Name = name;
  index.FieldCount = 1;
  index.FieldNumbers[0] = field;
  index.Unique = unique;
  return index;
}

// Lists the fields first, then numbers and places them in one pass, so a field added to the list
// gets its offset without further work.
inline dbe::TTableDefinition Definition() {
  dbe::TTableDefinition definition;
  definition.LastAutoInc = -1;
  definition.Fields = {Field("Index", classlib::ftAutoInc, 0),
                       Field("ParentId", classlib::ftInteger, 0),
                       Field("Title", classlib::ftString, wr::kTitleBytes),
                       Field("CreationDateTime", classlib::ftDateTime, 0),
                       Field("ClipText", classlib::ftMemo, 0),
                       Field("ClipData", classlib::ftBlob, 0)};
  for (std::int32_t i = 0; i < wr::kExtraFields; ++i) {
    // Indexed by the value of wr::ExtraType, so the order must stay integer, text, boolean, float.
    // For i = 5, 5 % 4 = 1 gives a string field of size 20 named Extra6, which becomes field 12.
    static constexpr classlib::TFieldType kTypes[] = {classlib::ftInteger, classlib::ftString,
                                                      classlib::ftBoolean, classlib::ftFloat};
    const auto type = wr::ExtraTypeOf(i);
    definition.Fields.push_back(Field("Extra" + std::to_string(i + 1),
                                      kTypes[static_cast<int>(type)],
                                      type == wr::ExtraType::kText ? 20 : 0));
  }
  // Fields start at byte 25 of the record, and each takes its physical size plus one byte. A field
  // of physical size 4 at 25 therefore puts the next one at 30.
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
    definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    definition.Fields[i].Offset = offset;
    offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
  }
  definition.PrimaryIndex = IndexOn("", kIndex, true);
  definition.SecondaryIndexes = {IndexOn("ByParent", kParentId, false),
                                 IndexOn("ByCreated", kCreated, false)};
  return definition;
}

// One process's engine, session and directory on the folder.
class Side {
 public:
  // clip_store_buffers false: the engine's default caches.
  explicit Side(const std::string& folder, bool clip_store_buffers = true)
      : directory_(session_, folder + "/", "Bench") {
    if (clip_store_buffers) ApplyClipStoreBuffers(instance_.DataEngine());
    session_.SetForceBufferFlush(true);
  }

  // Creates the table and appends the rows in transactions of 100; returns the BLOB bytes.
  std::int64_t Append(const wr::Shape& shape) {
    {
      // The exclusive cursor lives in a block of its own, so that it is destroyed before the
      // second cursor opens the same table.
      dbe::TDataCursor creator(directory_);
      creator.SetTableName(kTable);
      creator.Exclusive = true;
      creator.CreateTable(Definition(), false, false);
    }
    dbe::TDataCursor cursor(directory_);
    cursor.Open(kTable, false);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    Bytes blob;
    std::int64_t bytes = 0;
    for (std::int32_t row = 1; row <= shape.rows; ++row) {
      // Row numbers start at 1, so the remainder 1 opens a batch and 0 closes it. With 250 rows,
      // transactions start at 1, 101 and 201 and commit at 100, 200 and 250; the last commit comes
      // from the test for the final row, which closes a part-filled batch.
      if (row % 100 == 1) directory_.StartTransaction(false, {kTable});
      cursor.InitRecord(record);
      // Index is not set, because it is an autoincrement field; Lookup finds rows by that number.
      // The remainder spreads the rows over groups 0 to 49, so row 107 falls in group 7, the one
      // GroupCondition selects.
      PutInt(cursor, record, kParentId, row % wr::kGroups);
      PutText(cursor, record, kTitle, wr::Title(row));
      // Each row is 1,000 ms later than the one before, so the order of ByCreated is also the
      // order in which the rows were appended.
      PutDouble(cursor, record, kCreated, 1.0e12 + static_cast<double>(wr::CreatedMs(row)));
      for (std::int32_t i = 0; i < wr::kExtraFields; ++i) PutExtra(cursor, record, row, i);
      const std::string memo = wr::Memo(row, shape.memo_bytes);
      PutBlob(cursor, record, kClipText, memo.data(), memo.size());
      wr::Blob(row, shape.blob_bytes, blob);
      PutBlob(cursor, record, kClipData, blob.data(), blob.size());
      // Counts memo and BLOB only, not titles or other fields. The default shape gives 100,000 *
      // (2,048 + 20,480) = 2,252,800,000 bytes, more than 32 bits signed can hold.
      bytes += static_cast<std::int64_t>(memo.size() + blob.size());
      cursor.AppendRecord(record, false, true, false, false, false);
      if (row % 100 == 0 || row == shape.rows) directory_.CommitTransaction(true, true, false);
    }
    return bytes;
  }

  // The rows of the keys: title, and memo or BLOB; returns the bytes read, counting the rows
  // found. The reads run inside the span.
  std::int64_t Lookup(const std::vector<std::int32_t>& keys, wr::Reading reading,
                      std::int32_t& found, bench::PhaseSpan& span) {
    dbe::TDataCursor cursor(directory_);
    cursor.Open(kTable, false);
    cursor.SetIndexNumber(0);
    // FindKey takes its key as a whole record buffer in which only the indexed field matters,
    // hence the same size as a record.
    Bytes key(static_cast<std::size_t>(cursor.GetRecordSize()));
    Bytes record(key.size());
    const std::int32_t field = FieldOf(reading);
    std::int64_t bytes = 0;
    found = 0;
    span.Run([&] {
      // Declared inside the lambda so that the batch begins and ends within the span, and its cost
      // is measured with the reads.
      const dbe::TReadBatch batch(cursor);
      for (std::int32_t id : keys) {
        cursor.InitRecord(key);
        PutInt(cursor, key, kIndex, id);
        // A key without a row adds to neither the count nor the bytes, so the caller can tell from
        // found that some were missing.
        if (!cursor.FindKey(false, key, 0, false, 0, record)) continue;
        ++found;
        bytes += TitleBytes(cursor, record) + ReadBlob(cursor, record, field);
      }
    });
    return bytes;
  }

  // Every row in creation order: title, and memo or BLOB; returns the bytes read, counting the
  // rows. The reads run inside the span.
  std::int64_t Scan(wr::Reading reading, std::int32_t& rows, bench::PhaseSpan& span) {
    dbe::TDataCursor cursor(directory_);
    cursor.Open(kTable, false);
    cursor.SetIndexNumber(kByCreated);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    const std::int32_t field = FieldOf(reading);
    std::int64_t bytes = 0;
    rows = 0;
    span.Run([&] {
      const dbe::TReadBatch batch(cursor);
      while (cursor.GetNextRecord(record) == 0) {
        ++rows;
        bytes += TitleBytes(cursor, record) + ReadBlob(cursor, record, field);
      }
    });
    return bytes;
  }

  // The rows whose title or memo holds the marker.
  static std::string LikeCondition() {
    // Gives '%zebra%' for both columns. A row marked in title and memo alike, such as 97 * 89 =
    // 8633, matches once, just as wr::MarkedRows counts it.
    const std::string pattern = std::string("'%") + wr::kMarker + "%'";
    return "Title LIKE " + pattern + " OR ClipText LIKE " + pattern;
  }
  // The rows of one group.
  static std::string GroupCondition() { return "ParentId = " + std::to_string(wr::kShownGroup); }

  // The rows a filter of the text shows: added, activated, counted and dropped.
  static std::int32_t Count(dbe::TDataCursor& cursor, const std::string& filter_text) {
    // The count must be read while the filter is active. Dropping it afterwards leaves the cursor
    // free for the next filter text, and the reference must not be used after that.
    dbe::TCursorFilters& filters = dbe::TCursorFilters::Of(cursor);
    dbe::TFilter& filter =
        filters.AddFilter(nullptr, filter_text, nullptr, nullptr, false, true, false, false);
    filters.ActivateFilter(&filter);
    const std::int32_t shown = cursor.GetRecordCount();
    filters.DropFilter(&filter);
    return shown;
  }

  dbe::TDataDirectory& Directory() { return directory_; }

 private:
  static std::int32_t FieldOf(wr::Reading reading) {
    return reading == wr::Reading::kMemo ? kClipText : kClipData;
  }
  static void PutInt(dbe::TDataCursor& cursor, Bytes& record, std::int32_t field,
                     std::int32_t value) {
    std::uint8_t bytes[4];
    dbe::WriteInt32LE(value, bytes);
    cursor.PutField(field, record, std::span<const std::uint8_t>(bytes));
  }
  static void PutDouble(dbe::TDataCursor& cursor, Bytes& record, std::int32_t field,
                        double value) {
    std::uint8_t bytes[8];
    dbe::WriteDoubleLE(value, bytes);
    cursor.PutField(field, record, std::span<const std::uint8_t>(bytes));
  }
  // The length includes the terminating zero that c_str guarantees, so a 200-byte title passes 201
  // bytes, the same width as title_.
  static void PutText(dbe::TDataCursor& cursor, Bytes& record, std::int32_t field,
                      const std::string& text) {
    cursor.PutField(field, record,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
  }
  // Chooses by the same wr::ExtraTypeOf that Definition uses for the column types, so value and
  // column agree. A new type needs a case here and an entry in kTypes.
  static void PutExtra(dbe::TDataCursor& cursor, Bytes& record, std::int32_t row,
                       std::int32_t i) {
    const std::int32_t field = kFirstExtra + i;
    switch (wr::ExtraTypeOf(i)) {
      case wr::ExtraType::kInteger:
        PutInt(cursor, record, field, wr::ExtraInteger(row, i));
        break;
      case wr::ExtraType::kText:
        PutText(cursor, record, field, wr::ExtraText(row, i));
        break;
      case wr::ExtraType::kBoolean: {
        // A boolean goes in as two bytes, low byte first, with the second one zero.
        std::uint8_t value[2] = {static_cast<std::uint8_t>(wr::ExtraBoolean(row, i)), 0};
        cursor.PutField(field, record, std::span<const std::uint8_t>(value, 2));
        break;
      }
      case wr::ExtraType::kFloat:
        PutDouble(cursor, record, field, wr::ExtraFloat(row, i));
        break;
    }
  }
  // Opens the BLOB for writing and puts the whole value at offset 0. Append calls this before
  // AppendRecord, while the record is still only a buffer. The size is narrowed to 32 bits, so a
  // value must stay below 2 GiB.
  static void PutBlob(dbe::TDataCursor& cursor, Bytes& record, std::int32_t field,
                      const void* data, std::size_t size) {
    cursor.OpenBlob(field, record, dbe::kBlobReadWrite, false, true);
    cursor.PutBlob(field, record, 0, data, static_cast<std::int32_t>(size), false);
  }
  // A true result from GetField counts as a title of 0 bytes. Otherwise the length runs to the
  // first zero byte, and strnlen stops at the buffer's end if there is none.
  std::int64_t TitleBytes(dbe::TDataCursor& cursor, const Bytes& record) {
    if (cursor.GetField(kTitle, record, title_)) return 0;
    return static_cast<std::int64_t>(
        strnlen(reinterpret_cast<const char*>(title_.data()), title_.size()));
  }
  std::int64_t ReadBlob(dbe::TDataCursor& cursor, Bytes& record, std::int32_t field) {
    const std::int32_t size = cursor.OpenBlob(field, record, dbe::kBlobRead, false, false);
    // The buffer only grows, so a run of reads settles at the largest value without allocating per
    // row. It may be longer than the current BLOB, which is why GetBlob is given size and not the
    // buffer's length.
    if (value_.size() < static_cast<std::size_t>(size)) value_.resize(static_cast<std::size_t>(size));
    const std::int32_t read = cursor.GetBlob(field, record, 0, value_.data(), size, false);
    cursor.FreeBlob(field, record, false);
    return read;
  }

  // The order of these three members matters: the session comes from the engine and the directory
  // is built on the session. Destruction runs in reverse, so the directory goes before the
  // instance.
  dbe::TEngineInstance instance_;
  dbe::TDataSession& session_ = *instance_.DataEngine().CreateSession();
  dbe::TDataDirectory directory_;
  // Sized once: the field's read writes every byte up to its width.
  Bytes title_ = Bytes(wr::kTitleBytes + 1);
  // Scratch space that each ReadBlob overwrites, as TitleBytes does with title_, so two reads on
  // one Side must not run at the same time.
  Bytes value_;
};

}  // namespace workload_engine
