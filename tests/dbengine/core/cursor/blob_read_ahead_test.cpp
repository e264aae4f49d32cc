// A scan in slot order has the BLOB file read the memo values of the records ahead of it in
// one batch (where the system offers a submission ring); reads in another order never start
// one. Whatever was read ahead, every value the scan shows is the one stored: empty values,
// deleted rows, values longer than a batch takes of them, and values rewritten mid-scan. A scan
// reads its records from the read area and loads none into the cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "platform/os/read_ring.h"

namespace dbe {
namespace blob_read_ahead_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kName = 1;
constexpr std::int32_t kNotes = 2;
constexpr std::int32_t kRows = 120;

std::string NotesFor(std::int32_t row, std::int32_t version) {
  // Empty, within a block, a block's edge, a few blocks, more than a batch reads of one value.
  static constexpr std::size_t kSizes[] = {0, 10, 511, 512, 2000, 9000, 2600};
  const std::size_t size = kSizes[static_cast<std::size_t>(row) % std::size(kSizes)];
  std::string notes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    notes[i] = static_cast<char>('a' + (static_cast<std::size_t>(row * 7 + version) + i) % 26);
  }
  return notes;
}

// The table "Clips" of the definition, created anew.
void CreateClips(TDataDirectory& directory, const TTableDefinition& definition) {
  TDataCursor creator(directory);
  creator.SetTableName("Clips");
  creator.Exclusive = true;
  creator.CreateTable(definition, false, false);
}

class BlobReadAheadTest : public DiskDirectoryTest {
 protected:
  BlobReadAheadTest() {
    CreateClips(directory_, TestTableDefinition(true));
    cursor_.Open("Clips", false);
    for (std::int32_t row = 1; row <= kRows; ++row) {
      Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
      cursor_.InitRecord(record);
      const std::string name = std::to_string(row);
      cursor_.PutField(kName, record,
                       std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1));
      WriteNotes(record, NotesFor(row, 0));
      cursor_.AppendRecord(record, false, true, false, false, false);
      expected_.push_back(NotesFor(row, 0));
    }
  }

  void WriteNotes(Bytes& record, const std::string& notes) {
    cursor_.OpenBlob(kNotes, record, kBlobReadWrite, false, true);
    cursor_.TruncateBlob(kNotes, record, 0, false);
    cursor_.PutBlob(kNotes, record, 0, notes.data(), static_cast<std::int32_t>(notes.size()), false);
  }
  static std::string ReadNotes(TDataCursor& cursor, Bytes& record) {
    const std::int32_t size = cursor.OpenBlob(kNotes, record, kBlobRead, false, false);
    std::string notes(static_cast<std::size_t>(size), '\0');
    cursor.GetBlob(kNotes, record, 0, notes.data(), size, false);
    cursor.FreeBlob(kNotes, record, false);
    return notes;
  }
  static std::int32_t RowOf(TDataCursor& cursor, const Bytes& record) {
    Bytes name(12, 0);
    cursor.GetField(kName, record, name);
    return std::stoi(reinterpret_cast<const char*>(name.data()));
  }
  static std::int32_t FirstBlockOf(TDataCursor& cursor, const Bytes& record) {
    const TFieldDescriptor& field = cursor.GetFieldDesc(kNotes);
    return ReadInt32LE(std::span(record).subspan(field.Offset + 1u, 4));
  }

  TDataCursor cursor_{directory_};
  std::vector<std::string> expected_;  // by row - 1
};

TEST_F(BlobReadAheadTest, AScanShowsEveryStoredValueWhateverWasReadAhead) {
  // Every 9th row goes; rows whose turn comes after the scan passed row 30 get new notes, the
  // ones near 60 in place of their old ones (same size) and the ones near 90 longer.
  std::vector<bool> deleted(kRows + 1, false);
  for (std::int32_t row = 9; row <= kRows; row += 9) deleted[row] = true;
  {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) {
      const std::int32_t row = RowOf(cursor_, record);
      if (deleted[row]) cursor_.DeleteRecord(record, true);
    }
  }
  TDataDirectory reader_directory(*engine_.CreateSession(), dir_.str() + "/", "reader");
  TDataCursor reader(reader_directory);
  reader.Open("Clips", false);
  Bytes record(static_cast<std::size_t>(reader.GetRecordSize()));
  const struct {
    std::int32_t row;
    std::int32_t version;
  } rewrites[] = {{58, 1}, {61, 1}, {88, 2}, {92, 2}};
  std::int32_t shown = 0;
  while (reader.GetNextRecord(record) == 0) {
    const std::int32_t row = RowOf(reader, record);
    ASSERT_FALSE(deleted[row]) << row;
    EXPECT_EQ(ReadNotes(reader, record), expected_[static_cast<std::size_t>(row - 1)]) << row;
    ++shown;
    if (row != 30) continue;
    for (const auto& rewrite : rewrites) {
      SCOPED_TRACE(rewrite.row);
      std::string notes = NotesFor(rewrite.row, rewrite.version);
      if (rewrite.version == 2) notes += notes + "longer";
      Bytes changed(static_cast<std::size_t>(cursor_.GetRecordSize()));
      cursor_.SetToBegin();
      while (cursor_.GetNextRecord(changed) == 0 && RowOf(cursor_, changed) != rewrite.row) {
      }
      ASSERT_EQ(cursor_.GetCurrentRecord(changed, true), 0);
      WriteNotes(changed, notes);
      cursor_.ModifyRecord(changed, true, true, false);
      expected_[static_cast<std::size_t>(rewrite.row - 1)] = notes;
    }
  }
  EXPECT_EQ(shown, kRows - kRows / 9);
}

TEST_F(BlobReadAheadTest, OnlyReadsInSlotOrderReadAhead) {
  const bool ring_offered = os::ReadRing::Open() != nullptr;
  TBlobFile& blobs = cursor_.Table()->BlobFile();
  // Records of rows with notes, in slot order, with their first blocks.
  std::vector<Bytes> records;
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  cursor_.SetToBegin();
  while (cursor_.GetNextRecord(record) == 0) records.push_back(record);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kRows));
  const auto first_block = [&](std::int32_t row) {
    return FirstBlockOf(cursor_, records[static_cast<std::size_t>(row - 1)]);
  };
  ASSERT_GT(first_block(12), 0);

  const struct {
    const char* name;
    std::vector<std::int32_t> rows;  // read in this order
    std::int32_t later_row;          // a row the reads did not reach
    bool read_ahead;
  } cases[] = {
      {"one row", {10}, 12, false},
      {"backwards", {11, 10}, 8, false},
      {"with gaps", {2, 4, 6, 8}, 10, false},
      {"two rows in slot order", {10, 11}, 12, ring_offered},
      {"further on in slot order", {10, 11, 12, 13}, 19, ring_offered},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TDataCursor reader(directory_);
    reader.Open("Clips", false);
    blobs.ClearBuffers();
    for (std::int32_t at : row.rows) {
      Bytes copy = records[static_cast<std::size_t>(at - 1)];
      EXPECT_EQ(ReadNotes(reader, copy), expected_[static_cast<std::size_t>(at - 1)]);
    }
    EXPECT_EQ(blobs.Prefetched(first_block(row.later_row)), row.read_ahead);
  }
}

TEST_F(BlobReadAheadTest, AScanLoadsNoRecordIntoTheCacheYetReadsValuesAhead) {
  const bool ring_offered = os::ReadRing::Open() != nullptr;
  std::vector<std::int32_t> first_blocks(kRows + 2, 0);  // by row
  {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) {
      const auto row = static_cast<std::size_t>(RowOf(cursor_, record));
      first_blocks[row] = FirstBlockOf(cursor_, record);
    }
  }
  TDataCursor reader(directory_);
  reader.Open("Clips", false);
  TDataFile& data = reader.Table()->DataFile();
  TBlobFile& blobs = reader.Table()->BlobFile();
  data.FlushBuffers();
  data.ClearBuffers();
  blobs.ClearBuffers();
  // A record changed in the cache and not yet written: the scan shows the cache's copy.
  constexpr std::int32_t kChangedSlot = 40;
  TBuffer* held = nullptr;
  ASSERT_TRUE(data.GetBuffer(nullptr, 0, kChangedSlot, false, TBufferedFile::kNoDirection, held));
  const std::string renamed = "4000";
  std::copy(renamed.begin(), renamed.end(), held->Data() + reader.GetFieldDesc(kName).Offset + 1);
  held->Data()[reader.GetFieldDesc(kName).Offset + 1 + renamed.size()] = 0;
  held->Modified = true;
  data.ReleaseBuffer(held);
  ASSERT_EQ(data.BufferCount(), 1);

  Bytes record(static_cast<std::size_t>(reader.GetRecordSize()));
  std::int32_t shown = 0;
  bool read_ahead_seen = false;
  while (reader.GetNextRecord(record) == 0) {
    ++shown;
    const std::int32_t row = RowOf(reader, record);
    if (shown == kChangedSlot) {
      EXPECT_EQ(row, 4000);
      continue;
    }
    ASSERT_EQ(row, shown);
    EXPECT_EQ(ReadNotes(reader, record), expected_[static_cast<std::size_t>(row - 1)]) << row;
    // The records ahead gave their values' references from the read area, uncached.
    const std::int32_t next_block = first_blocks[static_cast<std::size_t>(row + 1)];
    if (row + 1 != kChangedSlot && next_block > 0 && blobs.Prefetched(next_block)) {
      read_ahead_seen = true;
    }
  }
  EXPECT_EQ(shown, kRows);
  EXPECT_EQ(data.BufferCount(), 1) << "the scan loaded no record into the cache";
  EXPECT_EQ(read_ahead_seen, ring_offered);
}

// A scan that reads two memos of each record, the second one stored before the first (as a
// filter reads the clip text before the description) and each record's BLOB of more than a
// joined read's gap after them, keeps both fields' values ahead in one batch: the second
// field's read starts no batch of its own that would drop the first field's.
TEST_F(DiskDirectoryTest, AScanReadingTwoFieldsKeepsBothFieldsValuesAhead) {
  const bool ring_offered = os::ReadRing::Open() != nullptr;
  constexpr std::int32_t kSecond = 1;
  constexpr std::int32_t kFirst = 2;
  constexpr std::int32_t kBig = 3;
  constexpr std::int32_t kTwoFieldRows = 40;
  TTableDefinition definition;
  definition.Fields = {table_fixtures::Field("Second", classlib::ftMemo, 0),
                       table_fixtures::Field("First", classlib::ftMemo, 0),
                       table_fixtures::Field("Big", classlib::ftBlob, 0)};
  table_fixtures::Number(definition.Fields);
  definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
  CreateClips(directory_, definition);
  TDataCursor writer(directory_);
  writer.Open("Clips", false);
  const auto put = [&](Bytes& record, std::int32_t field, const std::string& value) {
    writer.OpenBlob(field, record, kBlobReadWrite, false, true);
    writer.PutBlob(field, record, 0, value.data(), static_cast<std::int32_t>(value.size()), false);
  };
  const auto value_of = [](std::int32_t field, std::int32_t row) {
    return std::string(field == kBig ? 6000 : 100, static_cast<char>('a' + (row + field) % 26));
  };
  for (std::int32_t row = 1; row <= kTwoFieldRows; ++row) {
    Bytes record(static_cast<std::size_t>(writer.GetRecordSize()));
    writer.InitRecord(record);
    for (const std::int32_t field : {kSecond, kFirst, kBig}) {
      put(record, field, value_of(field, row));
    }
    writer.AppendRecord(record, false, true, false, false, false);
  }
  TDataCursor reader(directory_);
  reader.Open("Clips", false);
  TBlobFile& blobs = reader.Table()->BlobFile();
  blobs.ClearBuffers();
  const auto read = [&](Bytes& record, std::int32_t field) {
    const std::int32_t size = reader.OpenBlob(field, record, kBlobRead, false, false);
    std::string value(static_cast<std::size_t>(size), '\0');
    reader.GetBlob(field, record, 0, value.data(), size, false);
    reader.FreeBlob(field, record, false);
    return value;
  };
  std::vector<Bytes> records;
  Bytes record(static_cast<std::size_t>(reader.GetRecordSize()));
  while (reader.GetNextRecord(record) == 0) records.push_back(record);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kTwoFieldRows));
  const auto first_block = [&](std::int32_t row, std::int32_t field) {
    const TFieldDescriptor& descriptor = reader.GetFieldDesc(field);
    return ReadInt32LE(std::span(records[static_cast<std::size_t>(row - 1)])
                           .subspan(descriptor.Offset + 1u, 4));
  };
  for (std::int32_t row = 10; row <= 12; ++row) {
    SCOPED_TRACE(row);
    Bytes copy = records[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(read(copy, kFirst), value_of(kFirst, row));
    EXPECT_EQ(read(copy, kSecond), value_of(kSecond, row));
  }
  for (const std::int32_t field : {kFirst, kSecond}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(blobs.Prefetched(first_block(16, field)), ring_offered);
    EXPECT_FALSE(blobs.Prefetched(first_block(16, kBig)));
  }
}

}  // namespace blob_read_ahead_test
}  // namespace dbe
