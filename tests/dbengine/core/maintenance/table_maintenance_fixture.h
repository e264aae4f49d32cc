// A fixture for the whole-table operations: a table "Items" (Name VARCHAR(10), Rank INTEGER,
// Notes MEMO) with a unique index on the name and one on the rank, filled with rows, and
// checks that every record kept its RecordID and RecordHash and every index verifies whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cursor/cursor_record_values.h"
#include "dbengine/core/records/blob_buffer.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/format/index_file.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "index_descriptor_builder.h"
#include "maintenance_fixture.h"

namespace dbe {

// Snapshots are keyed by RecordID, so those taken before and after an operation can be compared
// directly, whatever order the records were read in.
class TableMaintenanceTest : public DiskDirectoryTest {
 protected:
  static constexpr std::uint16_t kName = 1;
  static constexpr std::uint16_t kRank = 2;
  static constexpr std::uint16_t kNotes = 3;
  static constexpr const char* kTable = "Items";

  // Name, rank, RecordHash and notes of each live record by RecordID.
  using TSnapshot = std::map<std::int32_t, std::tuple<std::string, std::int32_t, Bytes, Bytes>>;

  // Every third row has no notes; the others' span one to several BLOB blocks.
  static Bytes NotesOf(std::int32_t row) {
    // Row 1 gets 197 bytes, row 2 gets 294 and row 4 gets 488, while rows 0 and 3 get none. The
    // content counts up from the row number and wraps at 256, so notes differ between neighbouring
    // rows.
    Bytes notes(static_cast<std::size_t>(row % 3 == 0 ? 0 : 100 + row * 97));
    for (std::size_t i = 0; i < notes.size(); ++i) notes[i] = static_cast<std::uint8_t>(row + i);
    return notes;
  }

  static Bytes ReadNotes(TDataCursor& cursor, Bytes& record, std::int32_t field = kNotes) {
    Bytes reference(9);
    // A true result means the field holds no notes, and the function returns before a BLOB is
    // opened. Otherwise OpenBlob gives the size to read, and FreeBlob must follow to release what
    // was opened.
    if (cursor.GetField(field, record, reference)) return {};
    const std::int32_t size = cursor.OpenBlob(field, record, kBlobRead, false, false);
    Bytes notes(static_cast<std::size_t>(size));
    EXPECT_EQ(cursor.GetBlob(field, record, 0, notes.data(), size, false), size);
    cursor.FreeBlob(field, record, false);
    return notes;
  }

  // The definition "Items" is created with.
  static TTableDefinition ItemsDefinition() {
    TTableDefinition definition;
    definition.IndexPageSize = 1024;
    definition.Description = "Items";
    // The order must agree with kName, kRank and kNotes, because the indexes below and the record
    // helpers address fields by those numbers.
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 10),
                         table_fixtures::Field("Rank", classlib::ftInteger, 0),
                         table_fixtures::Field("Notes", classlib::ftMemo, 0)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
    definition.SecondaryIndexes = {Index("ByName", {kName}, 0, true),
                                   Index("ByRank", {kRank}, 0, false)};
    return definition;
  }

  // With delete_every at 0 all rows stay. Otherwise every record at a multiple of it, counted in
  // reading order, is deleted after filling: 10 rows with 3 lose the third, sixth and ninth and
  // keep 7.
  void CreateItems(std::int32_t rows, std::int32_t delete_every = 0) {
    const TTableDefinition definition = ItemsDefinition();
    TDataCursor creator(directory_);
    creator.SetTableName(kTable);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, true);
    for (std::int32_t row = 0; row < rows; ++row) {
      // Ranks run backwards, so the rank order differs from the order of insertion.
      Bytes record = NameAndNumberRecord(creator, kName, "n" + std::to_string(row), kRank,
                                         rows - row);
      const Bytes notes = NotesOf(row);
      // Notes are written through the record buffer before the record is appended. A row without
      // notes skips this, so its BLOB is never opened.
      if (!notes.empty()) {
        creator.OpenBlob(kNotes, record, kBlobReadWrite, false, true);
        creator.PutBlob(kNotes, record, 0, notes.data(), static_cast<std::int32_t>(notes.size()),
                        false);
      }
      creator.AppendRecord(record, false, true, false, false, false);
    }
    if (delete_every > 0) {
      creator.SetIndexNumber(0);
      Bytes record(static_cast<std::size_t>(creator.GetRecordSize()));
      std::int32_t seen = 0;
      while (creator.GetNextRecord(record) == 0) {
        if (++seen % delete_every == 0) creator.DeleteRecord(record, false);
      }
    }
  }

  void OpenExclusive(TDataCursor& cursor, const std::string& name = kTable) {
    cursor.Exclusive = true;
    cursor.Open(name, true);
  }

  static TSnapshot Snapshot(TDataCursor& cursor) {
    TSnapshot snapshot;
    cursor.SetIndexNumber(0);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    while (cursor.GetNextRecord(record) == 0) {
      // The RecordID is the 4 bytes at offset 5 and the RecordHash the 16 bytes from offset 9. A
      // repeated RecordID would replace the earlier entry and leave the map smaller than the
      // table.
      snapshot[ReadInt32LE(std::span<const std::uint8_t>(record).subspan(5, 4))] = {
          GetText(cursor, record, kName, 10), GetInt(cursor, record, kRank),
          Bytes(record.begin() + 9, record.begin() + 25), ReadNotes(cursor, record)};
    }
    return snapshot;
  }

  // The cursor lasts only for this call, so its exclusive hold on the table ends before the caller
  // goes on.
  TSnapshot SnapshotOf(const std::string& name = kTable) {
    TDataCursor cursor(directory_);
    OpenExclusive(cursor, name);
    return Snapshot(cursor);
  }

  // Every index verifies whole with one key per live record and finds each record's key.
  static void ExpectIndexesSound(TDataCursor& cursor) {
    // Records are copied out together with their physical numbers first, because the loop below
    // switches the cursor from index to index.
    std::vector<std::pair<std::int32_t, Bytes>> records;
    cursor.SetIndexNumber(0);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    while (cursor.GetNextRecord(record) == 0) {
      records.emplace_back(cursor.GetPhysicalRecordNumber(), record);
    }
    const auto count = static_cast<std::int32_t>(records.size());
    EXPECT_EQ(count, cursor.GetTableRecordCount());
    TIndexFile& index_file = cursor.Table()->IndexFile();
    // The upper bound is included: 0 is the primary index and the secondary ones follow from 1, so
    // "Items" is checked for 0, 1 and 2.
    for (std::int32_t index = 0; index <= cursor.GetIndexCount(); ++index) {
      SCOPED_TRACE("index " + std::to_string(index));
      cursor.SetIndexNumber(index);
      // Without records an index has no root page, shown by page number 0, and there is nothing to
      // walk or look up.
      if (count == 0) {
        EXPECT_EQ(index_file.GetRootPage(index), 0);
        continue;
      }
      EXPECT_TRUE(cursor.VerifyIndexPage(index_file.GetRootPage(index), nullptr, count));
      EXPECT_EQ(cursor.GetRecordCount(), count);
      // Sized anew for each index, as the key size depends on the one selected.
      Bytes key(static_cast<std::size_t>(cursor.GetKeySize()));
      for (const auto& [slot, live] : records) {
        // The key is rebuilt from the record itself and looked up with its physical number, so an
        // entry that leads to another record does not count.
        cursor.BuildKey(live, key);
        EXPECT_TRUE(cursor.VerifyKeyEntry(key.data(), slot));
      }
    }
  }

  void ExpectIndexesSound(const std::string& name = kTable) {
    TDataCursor cursor(directory_);
    OpenExclusive(cursor, name);
    ExpectIndexesSound(cursor);
  }

  // Lists everything in the table folder. Comparing the sets from before and after an operation
  // shows files left behind or missing, independent of directory order.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

}  // namespace dbe
