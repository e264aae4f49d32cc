// The clip table's road end to end: 10,000 rows with text and binary BLOBs from 0 bytes to
// 200 KB (most small, a few large; some fields compressed) are appended and the table reopened;
// rows are modified and deleted, new rows take the freed slots and their chains, and after
// another reopen the table checks clean: headers, every index page, every record's keys and
// every BLOB whole and identical to what was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace blob_workload_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kRows = 10000;
constexpr std::int32_t kIndexField = 1;
constexpr std::int32_t kParentId = 4;
constexpr std::int32_t kTitle = 10;
// Text and binary, compressed and not.
struct TBlobColumn {
  std::int32_t Field;
  bool Binary;
  std::uint8_t Compression;
  bool Large;  // sizes up to 200 KB; else up to 200 bytes
};
constexpr TBlobColumn kColumns[] = {{14, false, 0, true},   // ClipText
                                    {32, true, 1, true},    // ClipBlob
                                    {11, false, 6, false},  // Description
                                    {28, true, 0, false}};  // FileList
constexpr std::int32_t kDateFields[] = {15, 16, 17, 18, 19};

std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

// Most values small, a few up to 200 KB: about 500 bytes on average.
std::size_t SizeFor(std::uint32_t seed, bool large) {
  const std::uint32_t r = Mix(seed);
  if (!large) return r % 201;
  const std::uint32_t bucket = r % 1000;
  const std::uint32_t spread = Mix(r);
  if (bucket < 900) return spread % 257;
  if (bucket < 990) return 256 + spread % 1744;
  if (bucket < 998) return 2000 + spread % 18000;
  return 20000 + spread % 180001;
}

Bytes Content(std::uint32_t seed, const TBlobColumn& column) {
  const std::size_t size = SizeFor(seed * 4 + static_cast<std::uint32_t>(column.Field), column.Large);
  Bytes bytes(size);
  std::uint32_t state = Mix(seed + static_cast<std::uint32_t>(column.Field) * 7919U);
  static constexpr char kWords[] = "clip text copied to the board and pasted again ";
  for (std::size_t i = 0; i < size; ++i) {
    if (column.Binary) {
      state = state * 1664525U + 1013904223U;
      bytes[i] = static_cast<std::uint8_t>(state >> 24);
    } else {
      bytes[i] = static_cast<std::uint8_t>(kWords[(i + state) % (sizeof(kWords) - 1)]);
    }
  }
  return bytes;
}

class BlobWorkloadTest : public DiskDirectoryTest {
 protected:
  BlobWorkloadTest() {
    TTableDefinition definition;
    definition.LastAutoInc = -1;
    definition.Fields = table_fixtures::ClipTableFields();
    for (const TBlobColumn& column : kColumns) {
      definition.Fields[static_cast<std::size_t>(column.Field - 1)].Compression = column.Compression;
    }
    definition.PrimaryIndex = Index("", {kIndexField}, 0, true);
    definition.SecondaryIndexes = {Index("ByTitle", {kTitle}, 0, false)};
    TDataCursor creator(directory_);
    creator.SetTableName("ClipTable");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }

  void PutInt(Bytes& record, std::int32_t field, std::int32_t value) {
    Bytes bytes(4);
    WriteInt32LE(value, bytes);
    cursor_.PutField(field, record, std::span<const std::uint8_t>(bytes));
  }
  void PutTitle(Bytes& record, std::uint32_t seed) {
    const std::string title = "clip " + std::to_string(seed % 97);
    cursor_.PutField(kTitle, record,
                     std::span(reinterpret_cast<const std::uint8_t*>(title.c_str()), title.size() + 1));
  }
  void PutBlobs(Bytes& record, std::uint32_t seed) {
    PutTitle(record, seed);
    PutInt(record, kParentId, static_cast<std::int32_t>(seed % 13));
    for (const TBlobColumn& column : kColumns) {
      const Bytes value = Content(seed, column);
      cursor_.OpenBlob(column.Field, record, kBlobReadWrite, false, true);
      cursor_.TruncateBlob(column.Field, record, 0, false);
      cursor_.PutBlob(column.Field, record, 0, value.data(), static_cast<std::int32_t>(value.size()),
                      false);
    }
  }
  // A new row; returns its Index value.
  std::int32_t AppendRow(std::uint32_t seed) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.InitRecord(record);
    Bytes date(8, 0);
    for (std::int32_t field : kDateFields) cursor_.PutField(field, record, std::span<const std::uint8_t>(date));
    PutBlobs(record, seed);
    cursor_.AppendRecord(record, true, true, false, false, false);
    Bytes id(4);
    cursor_.GetField(kIndexField, cursor_.CurrentRecord(), id);
    return ReadInt32LE(id);
  }
  // Stands on the row with the Index value.
  Bytes Find(std::int32_t id) {
    cursor_.SetIndexNumber(0);
    Bytes key(static_cast<std::size_t>(cursor_.GetRecordSize()));
    PutInt(key, kIndexField, id);
    EXPECT_TRUE(cursor_.FindKey(false, key, 0, false, 0)) << id;
    return cursor_.CurrentRecord();
  }
  Bytes ReadBlob(Bytes& record, std::int32_t field) {
    const std::int32_t size = cursor_.OpenBlob(field, record, kBlobRead, false, false);
    Bytes value(static_cast<std::size_t>(size));
    cursor_.GetBlob(field, record, 0, value.data(), size, false);
    cursor_.FreeBlob(field, record, false);
    return value;
  }

  // Headers, every index's pages and entries, and every row's values against the seeds.
  void ExpectClean() {
    ASSERT_NO_THROW(cursor_.Table()->VerifyHeaders());
    const std::int32_t count = cursor_.GetTableRecordCount();
    ASSERT_EQ(count, static_cast<std::int32_t>(seeds_.size()));
    TIndexFile& index_file = cursor_.Table()->IndexFile();
    for (std::int32_t index = 0; index < 2; ++index) {
      SCOPED_TRACE(index);
      cursor_.SetIndexNumber(index);
      EXPECT_TRUE(cursor_.VerifyIndexPage(index_file.GetRootPage(index), nullptr, count));
      Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
      Bytes key(static_cast<std::size_t>(cursor_.GetKeySize()));
      std::set<std::int32_t> seen;
      while (cursor_.GetNextRecord(record) == 0) {
        cursor_.BuildKey(record, key);
        ASSERT_TRUE(cursor_.VerifyKeyEntry(key.data(), cursor_.GetPhysicalRecordNumber()));
        Bytes id(4);
        cursor_.GetField(kIndexField, record, id);
        seen.insert(ReadInt32LE(id));
        if (index != 0) continue;
        const std::uint32_t seed = seeds_.at(ReadInt32LE(id));
        for (const TBlobColumn& column : kColumns) {
          ASSERT_EQ(ReadBlob(record, column.Field), Content(seed, column))
              << "row " << ReadInt32LE(id) << " field " << column.Field;
        }
      }
      EXPECT_EQ(seen.size(), seeds_.size());
    }
    EXPECT_EQ(cursor_.OpenBlobCount(), 0);
  }

  TDataCursor cursor_{directory_};
  std::map<std::int32_t, std::uint32_t> seeds_;  // Index value -> content seed
};

TEST_F(BlobWorkloadTest, TenThousandClipRowsRoundTripAndReuseTheirSlotsAndChains) {
  cursor_.Open("ClipTable", true);
  for (std::uint32_t seed = 1; seed <= kRows; ++seed) seeds_[AppendRow(seed)] = seed;
  cursor_.Close();

  // The rows the changes below leave alone are read back after two reopens.
  cursor_.Open("ClipTable", true);
  ASSERT_EQ(cursor_.GetTableRecordCount(), kRows);

  // Every 10th row gets new values, every 11th goes.
  std::vector<std::int32_t> deleted;
  for (auto& [id, seed] : seeds_) {
    if (id % 10 != 0) continue;
    Bytes record = Find(id);
    ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
    seed += 1000000;
    PutBlobs(record, seed);
    cursor_.ModifyRecord(record, true, true, false);
  }
  for (std::int32_t id = 11; id <= kRows; id += 11) {
    Bytes record = Find(id);
    cursor_.DeleteRecord(record, true);
    deleted.push_back(id);
  }
  const std::int32_t slots = cursor_.GetRecordSlotCount();
  const std::int32_t blocks = cursor_.GetBlobBlockCount();

  // New rows take the freed slots, last freed first, and write into the chains there: values
  // of the sizes the slots held need no new block.
  std::vector<std::uint32_t> freed_seeds;
  for (std::int32_t id : deleted) freed_seeds.push_back(seeds_.at(id));
  for (std::int32_t id : deleted) seeds_.erase(id);
  for (auto it = freed_seeds.rbegin(); it != freed_seeds.rend(); ++it) {
    seeds_[AppendRow(*it)] = *it;
  }
  EXPECT_EQ(cursor_.GetRecordSlotCount(), slots);
  EXPECT_EQ(cursor_.GetBlobBlockCount(), blocks);

  cursor_.Close();
  cursor_.Open("ClipTable", true);
  ExpectClean();
}

}  // namespace blob_workload_test
}  // namespace dbe
