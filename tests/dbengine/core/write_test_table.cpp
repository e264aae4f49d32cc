/*
 * Creates and edits a three-field table through a data cursor, with a plain map of rows by name as
 * the model to compare it with. Records are filled from a name and a row; edits and deletes first
 * place the cursor by name on the primary index. Transactions are planned from a seed, a number
 * and the rows stored before, without touching the table, and applying a plan to the map gives the
 * rows that the table should hold once the same writes are in it.
 */
#include "write_test_table.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <stdexcept>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "index_descriptor_builder.h"

namespace dbe::write_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These sizes shape the fields and also the buffers that read them back, so both uses must keep
// the same values.
constexpr std::uint16_t kNameSize = 24;
constexpr std::uint16_t kTextSize = 120;

// Leaves FieldNumber and Offset unset; they depend on the field's place in the list and are filled
// in by Definition.
TFieldDescriptor MakeField(const std::string& name, classlib::TFieldType type,
                           std::uint16_t size) {
  TFieldDescriptor field;
  field.Name = name;
  field.DataType = FieldTypeToDataType[type];
  field.SubType = FieldTypeToSubType[type];
  field.Size = size;
  ComputePhysicalSize(field);
  return field;
}

void PutText(TDataCursor& cursor, Bytes& record, std::int32_t field, const std::string& text) {
  cursor.PutField(field, record,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
}

std::string TextOf(const TDataCursor& cursor, const Bytes& record, std::int32_t field,
                   std::size_t size) {
  // One byte more than the field's size, all zero, so that a text filling the whole field still
  // ends in a zero. NULL comes back as an empty string and cannot be told from one.
  Bytes value(size + 1, 0);
  if (cursor.GetField(field, record, value)) return {};
  return reinterpret_cast<const char*>(value.data());
}

}  // namespace

void PrintTo(const TRow& row, std::ostream* out) {
  *out << "{" << row.Rank << ", \"" << row.Text << "\"}";
}

TTableDefinition Definition() {
  TTableDefinition definition;
  definition.IndexPageSize = 1024;
  definition.Fields = {MakeField("Name", classlib::ftString, kNameSize),
                       MakeField("Rank", classlib::ftInteger, 0),
                       MakeField("Text", classlib::ftString, kTextSize)};
  // Fields are laid end to end from byte 25, each taking its physical size plus one byte for its
  // NULL flag. A field of physical size 4 at offset 25 puts the next one at 30.
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
    definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    definition.Fields[i].Offset = offset;
    offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
  }
  definition.PrimaryIndex = Index("", {kName}, 0, true);
  definition.SecondaryIndexes = {Index("ByRank", {kRank}, 0, false)};
  return definition;
}

void CreateTable(TDataDirectory& directory) {
  TDataCursor creator(directory);
  creator.SetTableName(kTableName);
  creator.Exclusive = true;
  creator.CreateTable(Definition(), false, false);
}

// Writes all three fields, so nothing of an older row survives when the record is being modified.
void SetRecord(TDataCursor& cursor, Bytes& record, const std::string& name, const TRow& row) {
  PutText(cursor, record, kName, name);
  Bytes rank(4);
  WriteInt32LE(row.Rank, rank);
  cursor.PutField(kRank, record, std::span<const std::uint8_t>(rank));
  PutText(cursor, record, kText, row.Text);
}

Bytes NewRecord(TDataCursor& cursor, const std::string& name, const TRow& row) {
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  cursor.InitRecord(record);
  SetRecord(cursor, record, name, row);
  return record;
}

std::string NameOf(const TDataCursor& cursor, const Bytes& record) {
  return TextOf(cursor, record, kName, kNameSize);
}

TRow RowOf(const TDataCursor& cursor, const Bytes& record) {
  Bytes rank(4, 0);
  const bool null_rank = cursor.GetField(kRank, record, rank);
  // A NULL rank reads as -1, which no planned row can have: their ranks run from 0 to 49.
  return {null_rank ? -1 : ReadInt32LE(rank), TextOf(cursor, record, kText, kTextSize)};
}

TRows RowsOf(TDataCursor& cursor) {
  TRows rows;
  // Selects the primary index itself, whatever index was active before, and leaves the cursor on
  // it. Any non-zero return ends the reading.
  cursor.SetIndexNumber(0);
  cursor.SetToBegin();
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  while (cursor.GetNextRecord(record) == 0) rows[NameOf(cursor, record)] = RowOf(cursor, record);
  return rows;
}

bool GoTo(TDataCursor& cursor, const std::string& name) {
  cursor.SetIndexNumber(0);
  // The key travels in a whole record; only the name counts for the index on Name, so a default
  // row fills the rest.
  Bytes record = NewRecord(cursor, name, {});
  return cursor.FindKey(false, record, 1, false, 0);
}

void Append(TDataCursor& cursor, const std::string& name, const TRow& row) {
  Bytes record = NewRecord(cursor, name, row);
  cursor.AppendRecord(record, true, true, false, false, false);
}

void Modify(TDataCursor& cursor, const std::string& name, const std::string& new_name,
            const TRow& row) {
  // A missing row throws before anything is written, so a wrong plan cannot pass unnoticed.
  if (!GoTo(cursor, name)) throw std::runtime_error("no row " + name);
  // A copy of the cursor's buffer: the new values stay local until ModifyRecord takes them.
  Bytes record = cursor.CurrentRecord();
  cursor.GetCurrentRecord(record, true);
  SetRecord(cursor, record, new_name, row);
  cursor.ModifyRecord(record, true, true, false);
}

void Delete(TDataCursor& cursor, const std::string& name) {
  if (!GoTo(cursor, name)) throw std::runtime_error("no row " + name);
  Bytes record = cursor.CurrentRecord();
  cursor.GetCurrentRecord(record, false);
  cursor.DeleteRecord(record, true);
}

std::vector<TPlannedWrite> PlanTransaction(std::uint32_t seed, std::int32_t number,
                                           const TRows& rows) {
  // Each transaction has its own generator, so a process can plan number 7 without planning the
  // first six. Seed 1 with number 2 starts from 7921; larger products wrap as unsigned. The
  // standard fixes the numbers mt19937 yields, and plain remainders keep the results equal across
  // libraries, which its distributions would not.
  std::mt19937 random(seed * 7919u + static_cast<std::uint32_t>(number));
  const int count = 1 + static_cast<int>(random() % 6);
  std::vector<TPlannedWrite> plan;
  std::vector<std::string> touched;
  // The order of the draws is part of the plan: one draw more or less changes all later writes.
  // With no rows the modify draw is skipped, so both processes must pass in the same rows.
  for (int i = 0; i < count; ++i) {
    TPlannedWrite write;
    const std::string stamp = std::to_string(number) + "." + std::to_string(i);
    write.Row.Rank = static_cast<std::int32_t>(random() % 50);
    write.Row.Text = "text of " + stamp + std::string(random() % 80, 'x');
    // A modify takes a row stored before the transaction, each at most once.
    if (!rows.empty() && random() % 3 == 0) {
      auto at = rows.begin();
      std::advance(at, static_cast<std::ptrdiff_t>(random() % rows.size()));
      // A row already touched in this transaction leaves the write an append, so the count of
      // writes stays as drawn.
      if (std::find(touched.begin(), touched.end(), at->first) == touched.end()) {
        write.IsAppend = false;
        write.Name = at->first;
      }
    }
    // The stamp makes the name new within a seed even if the random part repeats: write 0 of
    // transaction 3 may be "row 52 3.0".
    if (write.IsAppend) write.Name = "row " + std::to_string(random() % 1000000) + " " + stamp;
    touched.push_back(write.Name);
    plan.push_back(write);
  }
  return plan;
}

void ApplyPlan(const std::vector<TPlannedWrite>& plan, TRows& rows) {
  // One assignment covers both kinds, inserting an appended name and replacing the row of a
  // modified one.
  for (const TPlannedWrite& write : plan) rows[write.Name] = write.Row;
}

}  // namespace dbe::write_test
