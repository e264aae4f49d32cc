/*
 * Creates a four-field table, writes rows through a cursor the caller owns, and turns rows back
 * into short text answers that can be compared as strings. A write first builds a whole record in
 * a buffer, from an initialized one or from the stored row, and then posts it. A read finds a row
 * by id or walks an index, and both ways end in the same formatting, so an expected row and a
 * stored one give equal text. The cursor is the shared state: a lookup by id or a rank listing
 * changes its active index and position, and the next-row read goes on from there.
 */
#include "shared_read_table.h"

#include <span>
#include <stdexcept>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "index_descriptor_builder.h"

namespace dbe::shared_read {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Field numbers count from 1 and must follow the order of definition.Fields in CreateTable, which
// assigns i + 1.
constexpr std::int32_t kId = 1;
constexpr std::int32_t kRank = 2;
constexpr std::int32_t kNote = 3;
constexpr std::int32_t kBody = 4;
constexpr std::uint16_t kNoteSize = 40;

TFieldDescriptor MakeField(const std::string& name, classlib::TFieldType type,
                           std::uint16_t size) {
  TFieldDescriptor field;
  field.Name = name;
  field.DataType = FieldTypeToDataType[type];
  field.SubType = FieldTypeToSubType[type];
  field.Size = size;
  // Runs after type and size are set, since it derives PhysicalSize from them; CreateTable's
  // offsets rest on that value.
  ComputePhysicalSize(field);
  return field;
}

void PutInt(TDataCursor& cursor, Bytes& record, std::int32_t field, std::int32_t value) {
  Bytes bytes(4);
  WriteInt32LE(value, bytes);
  cursor.PutField(field, record, std::span<const std::uint8_t>(bytes));
}

// A true result from GetField means there is no value to read and gives -1, so a stored -1 looks
// the same.
std::int32_t IntOf(const TDataCursor& cursor, const Bytes& record, std::int32_t field) {
  Bytes bytes(4, 0);
  return cursor.GetField(field, record, bytes) ? -1 : ReadInt32LE(bytes);
}

void SetRow(TDataCursor& cursor, Bytes& record, const TRow& row) {
  PutInt(cursor, record, kRank, row.Rank);
  // The length includes the terminating zero, because DescribeRecord reads the note back as a C
  // string.
  cursor.PutField(kNote, record,
                  std::span(reinterpret_cast<const std::uint8_t*>(row.Note.c_str()),
                            row.Note.size() + 1));
  // The BLOB is opened for writing first, then cut to 0 before the new bytes go in; otherwise a
  // 300-byte body put over a 5000-byte one would keep the old tail. It is still open when SetRow
  // returns.
  cursor.OpenBlob(kBody, record, kBlobReadWrite, false, true);
  cursor.TruncateBlob(kBody, record, 0, false);
  cursor.PutBlob(kBody, record, 0, row.Body.data(), static_cast<std::int32_t>(row.Body.size()),
                 false);
}

// The key is a full record buffer with Id filled in. Index 0 stays active afterwards, so a walk in
// Rank order has to select kByRank again after a lookup.
bool GoTo(TDataCursor& cursor, std::int32_t id) {
  cursor.SetIndexNumber(0);
  Bytes key(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  cursor.InitRecord(key);
  PutInt(cursor, key, kId, id);
  return cursor.FindKey(false, key, 1, false, 0);
}

// FNV-1a: enough to tell two bodies apart in an answer line.
std::uint32_t Digest(const std::string& bytes) {
  std::uint32_t hash = 2166136261u;
  // The cast keeps bytes from 128 up from being sign-extended into the high bits. The product
  // wraps at 32 bits, and an empty body gives the start value 2166136261.
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return hash;
}

}  // namespace

void CreateTable(TDataDirectory& directory) {
  TTableDefinition definition;
  definition.Fields = {MakeField("Id", classlib::ftInteger, 0),
                       MakeField("Rank", classlib::ftInteger, 0),
                       MakeField("Note", classlib::ftString, kNoteSize),
                       MakeField("Body", classlib::ftBlob, 0)};
  // Each field takes its physical size plus one NULL byte. An integer is 4 wide and the note 41,
  // so Id starts at 25, Rank at 30, Note at 35 and Body at 77.
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
    definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    definition.Fields[i].Offset = offset;
    offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
  }
  definition.PrimaryIndex = Index("", {kId}, 0, true);
  // The first secondary index gets number 1, the value of kByRank; number 0 is the primary index
  // that GoTo selects.
  definition.SecondaryIndexes = {Index("ByRank", {kRank}, 0, false)};
  TDataCursor creator(directory);
  creator.SetTableName(kTableName);
  creator.Exclusive = true;
  creator.CreateTable(definition, false, false);
}

std::string Body(std::size_t size, std::uint8_t seed) {
  std::string body(size, '\0');
  // With seed 7, byte 0 is 7, byte 1 is 20 and byte 251 is 7 + 3263 + 1 = 3271, cut to 199.
  // Without the i / 251 term the bytes would repeat every 256, and blocks of a body would be
  // copies of one another.
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(seed + i * 13 + i / 251);
  return body;
}

Bytes NewRecord(TDataCursor& cursor, std::int32_t id, const TRow& row) {
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  cursor.InitRecord(record);
  PutInt(cursor, record, kId, id);
  SetRow(cursor, record, row);
  return record;
}

Bytes ChangedRecord(TDataCursor& cursor, std::int32_t id, const TRow& row) {
  if (!GoTo(cursor, id)) throw std::runtime_error("no row " + std::to_string(id));
  Bytes record = cursor.CurrentRecord();
  // Reads the row GoTo stands on into the buffer, so the fields SetRow leaves alone, such as Id,
  // keep their stored values.
  cursor.GetCurrentRecord(record, true);
  SetRow(cursor, record, row);
  return record;
}

void Append(TDataCursor& cursor, std::int32_t id, const TRow& row) {
  Bytes record = NewRecord(cursor, id, row);
  cursor.AppendRecord(record, true, true, false, false, false);
}

void Modify(TDataCursor& cursor, std::int32_t id, const TRow& row) {
  Bytes record = ChangedRecord(cursor, id, row);
  cursor.ModifyRecord(record, true, true, false);
}

// Rank 5, note "ab" and an empty body give "5 ab 0 2166136261".
std::string Describe(const TRow& row) {
  return std::to_string(row.Rank) + " " + row.Note + " " + std::to_string(row.Body.size()) +
         " " + std::to_string(Digest(row.Body));
}

std::string Describe(TDataCursor& cursor, std::int32_t id) {
  if (!GoTo(cursor, id)) return "none";
  return DescribeRecord(cursor, cursor.CurrentRecord());
}

// Follows whichever index is active, so the order is by Rank only after the caller has selected
// kByRank. Any non-zero result of the read gives "end".
std::string NextInRankOrder(TDataCursor& cursor) {
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  if (cursor.GetNextRecord(record) != 0) return "end";
  return std::to_string(IntOf(cursor, record, kId)) + " " + DescribeRecord(cursor, record);
}

// The record is taken by value, so opening and freeing the BLOB works on a private copy and leaves
// the caller's buffer as it was.
std::string DescribeRecord(TDataCursor& cursor, std::vector<std::uint8_t> record) {
  TRow row;
  row.Rank = IntOf(cursor, record, kRank);
  // One zeroed byte beyond the field size keeps a full 40-character note terminated.
  Bytes note(kNoteSize + 1, 0);
  if (!cursor.GetField(kNote, record, note)) row.Note = reinterpret_cast<const char*>(note.data());
  // The result of the open is the body's length; the string must have that size before GetBlob
  // writes into its storage.
  const std::int32_t size = cursor.OpenBlob(kBody, record, kBlobRead, false, false);
  row.Body.resize(static_cast<std::size_t>(size));
  cursor.GetBlob(kBody, record, 0, row.Body.data(), size, false);
  cursor.FreeBlob(kBody, record, false);
  return Describe(row);
}

// Ids 1, 2 and 3 with ranks 30, 10 and 20 give "2 3 1". The cursor is left on the ByRank index,
// past its last row.
std::string RankOrder(TDataCursor& cursor) {
  cursor.SetIndexNumber(kByRank);
  cursor.SetToBegin();
  std::string order;
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  while (cursor.GetNextRecord(record) == 0) {
    if (!order.empty()) order += ' ';
    order += std::to_string(IntOf(cursor, record, kId));
  }
  return order;
}

}  // namespace dbe::shared_read
