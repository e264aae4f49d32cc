/*
 * Builds the small tables that verify and repair are tried on, runs the repair over them and reads
 * back which rows are left. Creating a table also records in layout_ where its records, fields and
 * BLOB chains lie, and the offset methods turn that into file positions for the patches, so
 * RecordOffset and FieldOffset describe the table created last. Work through the engine uses a
 * cursor local to each method, while copies and patches go straight to the files and belong to a
 * time when no cursor has the table open.
 */
#include "verify_table_fixture.h"

#include <filesystem>
#include <fstream>

#include "blob_chain_writer.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/index_descriptor_builder.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe::verify_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The length passed on counts the terminating zero, so "Clip 1" goes in as 7 bytes.
void PutText(TDataCursor& cursor, Bytes& record, std::int32_t field, const std::string& text) {
  cursor.PutField(field, record,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
}

}  // namespace

void VerifyTableTest::CreateClipTable(const std::string& name, std::int32_t rows,
                                      const std::map<std::int32_t, std::int32_t>& blob_bytes,
                                      const std::vector<std::uint16_t>& text_fields) {
  TTableDefinition definition;
  definition.Description = "Clips";
  definition.LastAutoInc = -1;
  definition.BlobBlockSize = kBlobBlockSize;
  definition.Fields = table_fixtures::ClipTableFields();
  definition.PrimaryIndex = Index("", {kIndexField}, 0, true);
  definition.SecondaryIndexes = {Index("ByTitle", {kTitleField}, 0, false)};
  definition.TextIndex = Index("", text_fields, 0, false);
  TDataCursor cursor(directory_);
  cursor.SetTableName(name);
  cursor.Exclusive = true;
  cursor.CreateTable(definition, false, true);

  // One eight-byte value serves the five fields 15 to 19, which leaves none of them NULL.
  const Bytes when(8, 0x40);
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  // Counts from 1, as slots do; the "Index" field is not put here but left to the engine.
  for (std::int32_t n = 1; n <= rows; ++n) {
    cursor.InitRecord(record);
    PutText(cursor, record, kTitleField, "Clip " + std::to_string(n));
    PutText(cursor, record, kApplicationField, "editor");
    for (std::int32_t field = 15; field <= 19; ++field) {
      cursor.PutField(field, record, std::span<const std::uint8_t>(when));
    }
    cursor.AppendRecord(record, false, true, false, false, false);
  }

  // The layout is copied while the table is open, because the state it comes from belongs to the
  // cursor's table. Clearing layout_ first keeps chains of an earlier table from showing up under
  // this one's slots.
  TDataTable& table = *cursor.Table();
  TDataFile& data_file = table.DataFile();
  layout_ = {};
  layout_.DataOffset = data_file.State().DataOffset();
  layout_.RecordSize = data_file.State().Header().RecordSize;
  for (const TFieldDescriptor& field : data_file.State().Fields()) {
    layout_.FieldOffsets[field.FieldNumber] = field.Offset;
  }
  // Runs after the field offsets are filled in: with the BLOB field missing from the map,
  // operator[] would quietly insert offset 0.
  for (const auto& [slot, size] : blob_bytes) {
    layout_.Chains[slot] = StoreBlobValue(table, slot, layout_.FieldOffsets[kClipBlobField], size);
  }
  cursor.Close();
}

// Rebuilds the title from the row number, "Clip 3" for row 3, so the row must still hold the title
// it was created with.
void VerifyTableTest::RemoveTitleWords(const std::string& table, std::int32_t row) {
  TDataCursor cursor(directory_);
  cursor.Exclusive = true;
  cursor.Open(table, false);
  cursor.RemoveFieldTextWords(kTitleField, row, "Clip " + std::to_string(row));
  cursor.FlushBuffers(true, false, false, true, false);
  cursor.Close();
}

void VerifyTableTest::CopyTable(const std::string& from, const std::string& to) {
  for (const char* extension : {".dat", ".idx", ".blb"}) {
    // A table need not have all three files; a missing one is skipped, and the target name keeps
    // whatever file it had.
    if (!Exists(from + extension)) continue;
    std::filesystem::copy_file(PathOf(from + extension), PathOf(to + extension),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

TRunReport VerifyTableTest::Run(const std::string& table, bool verify_only, bool force_rebuild,
                                bool undelete) {
  // Declared before the cursor so that it is destroyed after it: both callbacks hold a plain
  // pointer to this report.
  TRunReport report;
  TDataCursor cursor(directory_);
  cursor.SetTableName(table);
  cursor.Exclusive = true;
  cursor.SetLogCallback(&report, [](void* data, const std::string& line) {
    static_cast<TRunReport*>(data)->Lines.push_back(line);
  });
  cursor.SetStepProgressCallback(&report, [](void* data, const std::string& text,
                                             std::int32_t percent) {
    static_cast<TRunReport*>(data)->Steps.emplace_back(text, percent);
  });
  report.Result = cursor.RepairTable(verify_only, false, true, true, force_rebuild, undelete);
  const std::string mode = verify_only ? "Verification of table " : "Repair of table ";
  EXPECT_GE(report.Lines.size(), 2u);
  // EXPECT_GE does not end the method on failure, so this check keeps front() and back() off an
  // empty list.
  if (report.Lines.size() >= 2) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the time that follows is not compared.
    EXPECT_EQ(report.Lines.front().rfind(mode + table + " started at ", 0), 0u)
        << report.Lines.front();
    EXPECT_EQ(report.Lines.back().rfind(mode + table + " completed at ", 0), 0u)
        << report.Lines.back();
    // Drops the two checked lines: five reported lines leave three, and two leave an empty list.
    report.Lines = std::vector<std::string>(report.Lines.begin() + 1, report.Lines.end() - 1);
  }
  return report;
}

std::set<std::int32_t> VerifyTableTest::IndexValues(const std::string& table) {
  TDataCursor cursor(directory_);
  cursor.Open(table, true);
  std::set<std::int32_t> values;
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  Bytes value(4);
  while (cursor.GetNextRecord(record) == 0) {
    // GetField answers true for NULL, so a record without a value adds nothing to the set.
    if (!cursor.GetField(kIndexField, record, value)) values.insert(ReadInt32LE(value));
  }
  // The set swallows duplicates, so the sizes agree only when each counted record was reached and
  // holds a distinct, non-NULL value.
  EXPECT_EQ(static_cast<std::int32_t>(values.size()), cursor.GetTableRecordCount());
  return values;
}

void VerifyTableTest::DeleteRows(const std::string& table,
                                 const std::set<std::int32_t>& index_values) {
  TDataCursor cursor(directory_);
  cursor.Open(table, true);
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  Bytes value(4);
  for (std::int32_t wanted : index_values) {
    // Each value is searched from the start again, since the previous search left the cursor
    // somewhere in the table. A value that no record holds is passed over silently.
    cursor.SetToBegin();
    while (cursor.GetNextRecord(record) == 0) {
      if (!cursor.GetField(kIndexField, record, value) && ReadInt32LE(value) == wanted) {
        cursor.DeleteRecord(record, false);
        break;
      }
    }
  }
}

void VerifyTableTest::PatchFile(const std::string& file_name, std::int64_t offset,
                                const std::vector<std::uint8_t>& bytes) {
  // Opening for both reading and writing keeps the rest of the file; output mode alone would
  // truncate it. A missing file is not created and fails the assertion, which ends this method but
  // not its caller.
  std::fstream file(PathOf(file_name), std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.is_open()) << file_name;
  file.seekp(offset);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << file_name;
}

void VerifyTableTest::PatchInt32(const std::string& file_name, std::int64_t offset,
                                 std::int32_t value) {
  Bytes bytes(4);
  // Little-endian, so 1 is written as 01 00 00 00.
  WriteInt32LE(value, bytes);
  PatchFile(file_name, offset, bytes);
}

std::int64_t VerifyTableTest::RecordOffset(std::int32_t slot) const {
  // Slot 1 starts right at DataOffset. With DataOffset 1000 and records of 100 bytes, slot 3
  // starts at 1000 + 2 * 100 = 1200. The product is taken in 64 bits.
  return layout_.DataOffset + std::int64_t{slot - 1} * layout_.RecordSize;
}

std::int64_t VerifyTableTest::FieldOffset(std::int32_t slot, std::int32_t field) const {
  // This is the position of the field's NULL byte, not of its value; at() throws for a field
  // number the table does not have.
  return RecordOffset(slot) + layout_.FieldOffsets.at(field);
}

std::int64_t VerifyTableTest::BlockOffset(std::int32_t block) {
  // Blocks count from 1 after the file header: block 3 starts 2 * 512 = 1024 bytes past it.
  return kTableFileHeaderSize + std::int64_t{kBlobBlockSize} * (block - 1);
}

}  // namespace dbe::verify_test
