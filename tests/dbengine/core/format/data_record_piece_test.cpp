// A data file's records and their bytes as one piece of the file's arena: each record takes
// one piece, reads as zeros, keeps to its own bytes, and gives its piece back for the next
// record; where the arena cuts pieces of another size a record is a block of its own and works
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "dbengine/core/files/buffer_arena.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "table_file_harness.h"
#include "table_fixtures.h"

namespace dbe {
namespace {

using namespace table_fixtures;

bool AllBytesAre(const TBuffer& buffer, std::uint8_t value) {
  const std::uint8_t* data = buffer.Data();
  return std::all_of(data, data + buffer.DataSize, [value](std::uint8_t b) { return b == value; });
}

class DataRecordPieceTest : public TableFileHarness {
 protected:
  DataRecordPieceTest() {
    file_->FileName = PathOf(".dat");
    file_->CreateFile();
    ApplyTestHeaderInfo(file_->State());
    file_->SetFieldDescriptors(ClipTableFields());
    file_->WriteHeader(true);
    file_->WriteFieldDescriptors();
    file_->ResetBuffers();
  }
  ~DataRecordPieceTest() override {
    if (file_->Opened) file_->Close();
  }

  std::unique_ptr<TDataFile> file_ = std::make_unique<TDataFile>(engine_, table_);
};

TEST_F(DataRecordPieceTest, EachRecordIsOnePieceOfZerosReusedAfterItGoes) {
  TBufferArena& arena = file_->BufferBytes();
  const std::size_t out_before = arena.PiecesOut();
  const std::int32_t size = file_->GetBufferDataSize();
  ASSERT_GT(size, 0);
  constexpr int kRecords = 5000;  // several of the arena's chunks
  std::vector<std::unique_ptr<TBuffer>> records;
  std::set<const std::uint8_t*> starts;
  for (int i = 0; i < kRecords; ++i) {
    records.push_back(file_->NewBuffer());
    TBuffer& record = *records.back();
    ASSERT_EQ(record.DataSize, size);
    ASSERT_GE(record.Allocated(), size);
    ASSERT_TRUE(AllBytesAre(record, 0)) << "record " << i;
    std::fill_n(record.Data(), size, static_cast<std::uint8_t>(i % 251 + 1));
    starts.insert(record.Data());
  }
  // One piece a record, bytes included; no two records share bytes.
  EXPECT_EQ(arena.PiecesOut(), out_before + kRecords);
  EXPECT_EQ(starts.size(), static_cast<std::size_t>(kRecords));
  for (int i = 0; i < kRecords; ++i) {
    ASSERT_TRUE(AllBytesAre(*records[i], static_cast<std::uint8_t>(i % 251 + 1))) << i;
  }

  // A record gone gives its piece back, which the next record takes, cleared.
  const std::uint8_t* freed = records[100]->Data();
  records[100].reset();
  EXPECT_EQ(arena.PiecesOut(), out_before + kRecords - 1);
  records[100] = file_->NewBuffer();
  EXPECT_EQ(records[100]->Data(), freed);
  EXPECT_TRUE(AllBytesAre(*records[100], 0));
  EXPECT_EQ(arena.PiecesOut(), out_before + kRecords);

  records.clear();
  EXPECT_EQ(arena.PiecesOut(), out_before);
}

TEST_F(DataRecordPieceTest, ARecordOutsideTheArenaWorksTheSame) {
  TBufferArena& arena = file_->BufferBytes();
  ASSERT_EQ(arena.PiecesOut(), 0u);
  // The arena cuts pieces of another size from here on: records are blocks of their own.
  std::uint8_t* other = arena.Take(8);
  ASSERT_NE(other, nullptr);
  const std::int32_t size = file_->GetBufferDataSize();
  {
    std::unique_ptr<TBuffer> record = file_->NewBuffer();
    std::unique_ptr<TBuffer> second = file_->NewBuffer();
    EXPECT_EQ(arena.PiecesOut(), 1u);
    ASSERT_EQ(record->DataSize, size);
    EXPECT_TRUE(AllBytesAre(*record, 0));
    std::fill_n(record->Data(), size, std::uint8_t{0x5A});
    EXPECT_TRUE(AllBytesAre(*second, 0));
    // Growing past its own bytes keeps them, and the room after reads as zeros.
    record->SetDataSize(3 * size);
    EXPECT_TRUE(std::all_of(record->Data(), record->Data() + size,
                            [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::all_of(record->Data() + size, record->Data() + 3 * size,
                            [](std::uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(arena.PiecesOut(), 1u);
  arena.Give(other);
}

// Growing keeps the bytes the record holds and gives zeros past them, however the record got
// its bytes (never written, written, grown before, or copied from a longer one), and zeros the
// room past a copy that reaches its end.
TEST_F(DataRecordPieceTest, AGrownRecordKeepsItsBytesAndReadsZerosBeyond) {
  const std::int32_t size = file_->GetBufferDataSize();
  struct Row {
    const char* name;
    std::int32_t written;  // leading bytes set to 0x5A before the growth (0: none)
    std::int32_t grow_first;  // a growth before the one checked (0: none)
    std::int32_t grow_to;
  };
  const Row rows[] = {
      {"never written", 0, 0, 3 * size},
      {"written whole", size, 0, 3 * size},
      {"written in part", size / 2, 0, 2 * size + 1},
      {"grown before, then written and grown again", 2 * size, 2 * size, 4 * size},
      {"grown before while unwritten", 0, 2 * size, 5 * size},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<TBuffer> record = file_->NewBuffer();
    if (row.grow_first > 0) record->SetDataSize(row.grow_first);
    std::fill_n(record->Data(), row.written, std::uint8_t{0x5A});
    record->SetDataSize(row.grow_to);
    ASSERT_GE(record->Allocated(), row.grow_to);
    const std::uint8_t* data = record->Data();
    EXPECT_TRUE(std::all_of(data, data + row.written, [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::all_of(data + row.written, data + record->Allocated(),
                            [](std::uint8_t b) { return b == 0; }));
  }
  // A copy from a longer record grows the shorter one past the other's room: the other's
  // bytes, then zeros.
  std::unique_ptr<TBuffer> longer = file_->NewBuffer();
  longer->SetDataSize(2 * size + 1);
  std::fill_n(longer->Data(), longer->Allocated(), std::uint8_t{7});
  std::unique_ptr<TBuffer> shorter = file_->NewBuffer();
  shorter->SetDataSize(2 * size);
  std::fill_n(shorter->Data(), shorter->Allocated(), std::uint8_t{9});
  shorter->CopyDataFrom(*longer);
  ASSERT_GT(shorter->Allocated(), longer->Allocated());
  const std::uint8_t* copied = shorter->Data();
  EXPECT_TRUE(std::all_of(copied, copied + longer->Allocated(),
                          [](std::uint8_t b) { return b == 7; }));
  EXPECT_TRUE(std::all_of(copied + longer->Allocated(), copied + shorter->Allocated(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST_F(DataRecordPieceTest, AGrownRecordStillGivesItsPieceBack) {
  TBufferArena& arena = file_->BufferBytes();
  const std::int32_t size = file_->GetBufferDataSize();
  std::unique_ptr<TBuffer> record = file_->NewBuffer();
  const std::uint8_t* own_bytes = record->Data();
  std::fill_n(record->Data(), size, std::uint8_t{3});
  record->SetDataSize(2 * size);
  EXPECT_NE(record->Data(), own_bytes);
  EXPECT_TRUE(std::all_of(record->Data(), record->Data() + size,
                          [](std::uint8_t b) { return b == 3; }));
  EXPECT_EQ(arena.PiecesOut(), 1u);
  record.reset();
  EXPECT_EQ(arena.PiecesOut(), 0u);
  // Closing releases the arena only with every piece back.
  file_->Close();
  EXPECT_EQ(arena.PiecesOut(), 0u);
}

}  // namespace
}  // namespace dbe
