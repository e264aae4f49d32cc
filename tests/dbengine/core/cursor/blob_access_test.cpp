// BLOB access through the cursor: values opened, read and changed by offset, written with their
// record and read back after a reopen (compressed fields too), shared opens, the open limit,
// invalid handles, values rewritten or deleted by another cursor meanwhile, chains kept with
// their record slot across modify, delete and the next append, and damaged chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/records/blob_buffer.h"
#include "dbengine/core/records/field_list.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace blob_access_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kName = 1;
constexpr std::int32_t kNotes = 2;
constexpr std::int32_t kPacked = 3;  // compressed at level 6

Bytes Text(std::size_t size, char first = 'a') {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i % 23);
  return bytes;
}

class BlobAccessTest : public DiskDirectoryTest {
 protected:
  BlobAccessTest() {
    TTableDefinition definition;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 10),
                         table_fixtures::Field("Notes", classlib::ftMemo, 0),
                         table_fixtures::Field("Packed", classlib::ftBlob, 0)};
    definition.Fields[2].Compression = 6;
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = Index("", {kName}, 0, true);
    TDataCursor creator(directory_);
    creator.SetTableName("Clips");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    cursor_.Open("Clips", false);
  }

  Bytes NewRecord(const std::string& name) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.InitRecord(record);
    cursor_.PutField(kName, record,
                     std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1));
    return record;
  }
  // The value replaces the field's contents; the buffer goes with the record's write.
  void SetBlob(TDataCursor& cursor, Bytes& record, std::int32_t field, const Bytes& value) {
    cursor.OpenBlob(field, record, kBlobReadWrite, false, true);
    cursor.TruncateBlob(field, record, 0, false);
    cursor.PutBlob(field, record, 0, value.data(), static_cast<std::int32_t>(value.size()), false);
  }
  Bytes ReadBlob(TDataCursor& cursor, Bytes& record, std::int32_t field) {
    const std::int32_t size = cursor.OpenBlob(field, record, kBlobRead, false, false);
    Bytes value(static_cast<std::size_t>(size));
    EXPECT_EQ(cursor.GetBlob(field, record, 0, value.data(), size, false), size);
    cursor.FreeBlob(field, record, false);
    return value;
  }
  void Append(const std::string& name, const Bytes& notes, const Bytes& packed) {
    Bytes record = NewRecord(name);
    SetBlob(cursor_, record, kNotes, notes);
    SetBlob(cursor_, record, kPacked, packed);
    cursor_.AppendRecord(record, true, true, false, false, false);
  }
  // The record of the name as the cursor's current record.
  Bytes Find(TDataCursor& cursor, const std::string& name) {
    cursor.SetIndexNumber(0);
    Bytes key = NewRecord(name);
    EXPECT_TRUE(cursor.FindKey(false, key, 0, false, 0));
    return cursor.CurrentRecord();
  }
  Bytes Edit(TDataCursor& cursor, const std::string& name) {
    Bytes record = Find(cursor, name);
    EXPECT_EQ(cursor.GetCurrentRecord(record, true), 0);
    return record;
  }
  std::int32_t Reference(const Bytes& record, std::int32_t field) {
    Bytes value(4);
    cursor_.GetField(field, record, value);
    return ReadInt32LE(value);
  }
  bool IsNull(const Bytes& record, std::int32_t field) {
    Bytes value(4);
    return cursor_.GetField(field, record, value);
  }

  TDataCursor cursor_{directory_};
};

TEST_F(BlobAccessTest, ValuesReadBackAfterReopenAndCompressedFieldsStoreLess) {
  const Bytes notes = Text(3000);
  const Bytes packed = Text(100000, 'A');
  Append("a", notes, packed);
  Append("b", {}, {});
  // 3000 plain bytes take seven blocks; the compressed 100 KB fit in one more.
  EXPECT_EQ(cursor_.GetBlobBlockCount(), 8);
  EXPECT_EQ(cursor_.OpenBlobCount(), 0);  // auto-free buffers go with the write

  cursor_.Close();
  cursor_.Open("Clips", false);
  Bytes a = Edit(cursor_, "a");
  EXPECT_EQ(ReadBlob(cursor_, a, kNotes), notes);
  EXPECT_EQ(ReadBlob(cursor_, a, kPacked), packed);
  Bytes b = Edit(cursor_, "b");
  EXPECT_TRUE(IsNull(b, kNotes));
  EXPECT_TRUE(ReadBlob(cursor_, b, kNotes).empty());
  cursor_.CancelRecord();
}

TEST_F(BlobAccessTest, OpensShareOneBufferUntilTheLastFree) {
  Append("a", Text(600), {});
  Bytes record = Edit(cursor_, "a");
  const std::int32_t first_block = Reference(record, kNotes);
  EXPECT_EQ(cursor_.OpenBlob(kNotes, record, kBlobRead, false, false), 600);
  EXPECT_LT(Reference(record, kNotes), 0);
  EXPECT_EQ(cursor_.OpenBlob(kNotes, record, kBlobRead, false, false), 600);
  EXPECT_EQ(cursor_.OpenBlobCount(), 1);
  cursor_.FreeBlob(kNotes, record, false);
  EXPECT_EQ(cursor_.OpenBlobCount(), 1);
  EXPECT_EQ(cursor_.GetBlobSize(kNotes, record, false), 600);
  cursor_.FreeBlob(kNotes, record, false);
  EXPECT_EQ(cursor_.OpenBlobCount(), 0);
  EXPECT_EQ(Reference(record, kNotes), first_block);
}

TEST_F(BlobAccessTest, AFreedBufferServesTheNextOpenAsANewOne) {
  Append("a", Text(600), Text(5000, 'P'));
  Append("b", Text(40, 'n'), {});
  Bytes a = Edit(cursor_, "a");
  // Changed, read-write, freed by the next partial free: none of it may reach the next open.
  cursor_.OpenBlob(kNotes, a, kBlobReadWrite, false, true);
  const Bytes changed = Text(900, 'x');
  cursor_.PutBlob(kNotes, a, 0, changed.data(), static_cast<std::int32_t>(changed.size()), false);
  cursor_.FreeBlob(kNotes, a, false);
  cursor_.CancelRecord();

  struct Open {
    const char* name;
    const char* record;
    std::int32_t field;
    Bytes expected;
  };
  const Open opens[] = {
      {"a memo after a changed one", "b", kNotes, Text(40, 'n')},
      {"a compressed value", "a", kPacked, Text(5000, 'P')},
      {"the memo the change was dropped from", "a", kNotes, Text(600)},
      {"an empty value", "b", kPacked, {}},
  };
  for (const Open& open : opens) {
    SCOPED_TRACE(open.name);
    Bytes record = Edit(cursor_, open.record);
    const auto size = static_cast<std::int32_t>(open.expected.size());
    ASSERT_EQ(cursor_.OpenBlob(open.field, record, kBlobRead, false, false), size);
    // Read only: a write is ignored.
    cursor_.PutBlob(open.field, record, 0, changed.data(), 10, false);
    Bytes value(open.expected.size());
    EXPECT_EQ(cursor_.GetBlob(open.field, record, 0, value.data(), size, false), size);
    EXPECT_EQ(value, open.expected);
    // Not freed by a partial free: it was opened without auto-free.
    cursor_.FreeAllBlobs(false);
    EXPECT_EQ(cursor_.OpenBlobCount(), 1);
    cursor_.FreeBlob(open.field, record, false);
    EXPECT_EQ(cursor_.OpenBlobCount(), 0);
    cursor_.CancelRecord();
  }
}

TEST_F(BlobAccessTest, ReadsStopAtTheEndAndReadOnlyBuffersIgnoreChanges) {
  Append("a", Text(100), {});
  Bytes record = Edit(cursor_, "a");
  cursor_.OpenBlob(kNotes, record, kBlobRead, false, false);
  Bytes out(50, 0);
  EXPECT_EQ(cursor_.GetBlob(kNotes, record, 100, out.data(), 10, false), 0);
  EXPECT_EQ(cursor_.GetBlob(kNotes, record, 200, out.data(), 10, false), 0);
  EXPECT_EQ(cursor_.GetBlob(kNotes, record, 90, out.data(), 50, false), 10);
  const Bytes value = Text(100);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes(value.begin() + 90, value.end()));
  cursor_.PutBlob(kNotes, record, 0, out.data(), 50, false);
  cursor_.TruncateBlob(kNotes, record, 3, false);
  EXPECT_EQ(cursor_.GetBlobSize(kNotes, record, false), 100);
  cursor_.FreeBlob(kNotes, record, false);
  EXPECT_EQ(ReadBlob(cursor_, record, kNotes), Text(100));
  cursor_.CancelRecord();
}

TEST_F(BlobAccessTest, PutsGrowWithZerosAndTruncateToZeroMakesTheFieldNull) {
  Append("a", Text(1000), {});
  const std::int32_t blocks = cursor_.GetBlobBlockCount();
  Bytes record = Edit(cursor_, "a");
  cursor_.OpenBlob(kNotes, record, kBlobReadWrite, false, true);
  const std::uint8_t tail[] = {7, 8};
  cursor_.PutBlob(kNotes, record, 1200, tail, 2, false);
  cursor_.PutBlob(kNotes, record, 1300, nullptr, 0, false);  // 0 bytes beyond the end: zeros
  EXPECT_EQ(cursor_.GetBlobSize(kNotes, record, false), 1300);
  EXPECT_FALSE(IsNull(record, kNotes));
  Bytes grown(1300, 0);
  cursor_.GetBlob(kNotes, record, 0, grown.data(), 1300, false);
  Bytes expected = Text(1000);
  expected.resize(1300, 0);
  expected[1200] = 7;
  expected[1201] = 8;
  EXPECT_EQ(grown, expected);

  cursor_.TruncateBlob(kNotes, record, 0, false);
  EXPECT_TRUE(IsNull(record, kNotes));
  cursor_.ModifyRecord(record, true, true, false);
  EXPECT_EQ(cursor_.GetBlobBlockCount(), blocks);  // the chain stays, holding nothing
  Bytes stored = Edit(cursor_, "a");
  EXPECT_TRUE(IsNull(stored, kNotes));
  EXPECT_GT(Reference(stored, kNotes), 0);
  EXPECT_TRUE(ReadBlob(cursor_, stored, kNotes).empty());
  cursor_.CancelRecord();
}

TEST_F(BlobAccessTest, InvalidHandlesAndTheOpenLimit) {
  Bytes record = NewRecord("a");
  Bytes out(4);
  EXPECT_EQ(CodeOf([&] { cursor_.GetBlob(kNotes, record, 0, out.data(), 4, false); }),
            LEDRA_INVALIDBLOBHANDLE);
  EXPECT_EQ(CodeOf([&] { cursor_.FreeBlob(kNotes, record, false); }), LEDRA_INVALIDBLOBHANDLE);
  EXPECT_EQ(CodeOf([&] { cursor_.OpenBlob(kName, record, kBlobRead, false, false); }),
            LEDRA_NOTABLOB);
  Bytes foreign = record;
  WriteInt32LE(-77, std::span(foreign).subspan(cursor_.GetFieldDesc(kNotes).Offset + 1, 4));
  EXPECT_EQ(CodeOf([&] { cursor_.OpenBlob(kNotes, foreign, kBlobRead, false, false); }),
            LEDRA_INVALIDBLOBOFFSET);

  std::vector<Bytes> records(TDataCursor::kMaxOpenBlobs + 1, NewRecord("x"));
  for (std::size_t i = 0; i < TDataCursor::kMaxOpenBlobs; ++i) {
    cursor_.OpenBlob(kNotes, records[i], kBlobReadWrite, false, false);
  }
  EXPECT_EQ(CodeOf([&] {
              cursor_.OpenBlob(kNotes, records.back(), kBlobReadWrite, false, false);
            }),
            LEDRA_OPENBLOBLIMIT);
  cursor_.FreeAllBlobs(true);
  EXPECT_EQ(cursor_.OpenBlobCount(), 0);
  EXPECT_EQ(CodeOf([&] { cursor_.GetBlobSize(kNotes, records[0], false); }),
            LEDRA_INVALIDBLOBHANDLE);
}

TEST_F(BlobAccessTest, ChainsStayWithTheirSlotThroughModifyDeleteAndTheNextAppend) {
  Append("a", Text(2000), Text(50));
  Append("b", Text(10), {});
  const std::int32_t blocks = cursor_.GetBlobBlockCount();
  const std::int32_t slots = cursor_.GetRecordSlotCount();

  Bytes a = Edit(cursor_, "a");
  SetBlob(cursor_, a, kNotes, Text(900, 'k'));
  cursor_.ModifyRecord(a, true, true, false);
  EXPECT_EQ(cursor_.GetBlobBlockCount(), blocks);  // rewritten in place

  Bytes gone = Find(cursor_, "a");
  cursor_.DeleteRecord(gone, true);
  EXPECT_EQ(cursor_.GetBlobBlockCount(), blocks);

  Append("c", Text(1900, 'q'), Text(40, 'r'));
  EXPECT_EQ(cursor_.GetRecordSlotCount(), slots);
  EXPECT_EQ(cursor_.GetBlobBlockCount(), blocks);  // the new record wrote into a's chains
  Bytes c = Edit(cursor_, "c");
  EXPECT_EQ(ReadBlob(cursor_, c, kNotes), Text(1900, 'q'));
  EXPECT_EQ(ReadBlob(cursor_, c, kPacked), Text(40, 'r'));
  cursor_.CancelRecord();
  Bytes b = Edit(cursor_, "b");
  EXPECT_EQ(ReadBlob(cursor_, b, kNotes), Text(10));
  cursor_.CancelRecord();
}

TEST_F(BlobAccessTest, ACloneCarriesCopiesOfTheValuesInChainsOfItsOwn) {
  Append("a", Text(1200), Text(5000, 'P'));
  const std::int32_t blocks = cursor_.GetBlobBlockCount();
  Find(cursor_, "a");
  Bytes copy(static_cast<std::size_t>(cursor_.GetRecordSize()));
  ASSERT_EQ(cursor_.CloneCurrentRecord(copy), 0);
  const std::string name = "b";
  cursor_.PutField(kName, copy,
                   std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1));
  cursor_.AppendRecord(copy, true, true, false, false, false);
  EXPECT_EQ(cursor_.GetBlobBlockCount(), 2 * blocks);

  Bytes a = Edit(cursor_, "a");
  SetBlob(cursor_, a, kNotes, Text(10, 'x'));
  cursor_.ModifyRecord(a, true, true, false);
  Bytes b = Find(cursor_, "b");
  EXPECT_EQ(ReadBlob(cursor_, b, kNotes), Text(1200));
  EXPECT_EQ(ReadBlob(cursor_, b, kPacked), Text(5000, 'P'));
}

TEST_F(BlobAccessTest, AValueRewrittenMeanwhileIsReadFromTheRecordAgain) {
  Append("a", Text(700), {});
  TDataCursor other(directory_);
  other.Open("Clips", false);
  Bytes stale = Find(cursor_, "a");

  Bytes edited = Edit(other, "a");
  SetBlob(other, edited, kNotes, Text(300, 'z'));
  other.ModifyRecord(edited, true, true, false);
  EXPECT_EQ(ReadBlob(cursor_, stale, kNotes), Text(300, 'z'));

  Bytes older = stale;
  Bytes doomed = Find(other, "a");
  other.DeleteRecord(doomed, true);
  EXPECT_EQ(CodeOf([&] { cursor_.OpenBlob(kNotes, older, kBlobRead, false, false); }),
            LEDRA_KEYORRECDELETED);
  EXPECT_EQ(cursor_.OpenBlobCount(), 0);
}

// A scan reads one value after another into the same storage: each read holds exactly its own
// value, whether longer, shorter, empty, compressed or rewritten meanwhile by another cursor.
TEST_F(BlobAccessTest, ValuesReadIntoReusedStorageAreEachExactlyTheirOwn) {
  Append("long", Text(3000), Text(100000, 'A'));
  Append("short", Text(10, 'q'), {});
  Append("empty", {}, {});
  TDataCursor other(directory_);
  other.Open("Clips", false);
  const Bytes stale = Find(cursor_, "short");
  Bytes edited = Edit(other, "short");
  SetBlob(other, edited, kNotes, Text(300, 'z'));
  other.ModifyRecord(edited, true, true, false);

  struct Read {
    const char* name;
    std::int32_t field;
    Bytes expected;
  };
  const Read reads[] = {
      {"long", kNotes, Text(3000)},         {"empty", kNotes, {}},
      {"long", kPacked, Text(100000, 'A')}, {"short", kNotes, Text(300, 'z')},
      {"long", kNotes, Text(3000)},         {"empty", kPacked, {}},
  };
  Bytes value;
  for (const Read& read : reads) {
    SCOPED_TRACE(std::string(read.name) + " field " + std::to_string(read.field));
    cursor_.ReadBlobValueInto(read.field, Find(cursor_, read.name), value);
    EXPECT_EQ(value, read.expected);
    EXPECT_EQ(cursor_.ReadBlobValue(read.field, Find(cursor_, read.name)), read.expected);
  }
  // The record read before the rewrite still names the old chain: read again from the record.
  cursor_.ReadBlobValueInto(kNotes, stale, value);
  EXPECT_EQ(value, Text(300, 'z'));
  EXPECT_EQ(cursor_.OpenBlobCount(), 0);
}

// A value opened only to be read is copied out once, straight from where its chain's reader
// found it: every offset and length gives the value's bytes, across the blocks' boundaries,
// whether or not reads of other values came in between.
TEST_F(BlobAccessTest, AReadOpenGivesItsBytesFromAnyOffset) {
  const Bytes notes = Text(3000);
  Append("a", notes, {});
  Append("b", Text(200000, 'b'), {});
  cursor_.Close();  // nothing cached: the values are read from the file
  cursor_.Open("Clips", false);
  struct Read {
    const char* name;
    std::int32_t offset, length, count;
    bool other_read_before;  // a long value of another record read between open and read
  };
  const Read reads[] = {
      {"whole", 0, 3000, 3000, false},
      {"across a block's end", 490, 10, 10, false},
      {"from a block's start", 494, 494, 494, false},
      {"past the end", 2990, 50, 10, false},
      {"at the end", 3000, 5, 0, false},
      {"whole after another read", 0, 3000, 3000, true},
      {"a part after another read", 1000, 700, 700, true},
  };
  for (const Read& read : reads) {
    SCOPED_TRACE(read.name);
    Bytes record = Find(cursor_, "a");
    ASSERT_EQ(cursor_.OpenBlob(kNotes, record, kBlobRead, false, false), 3000);
    if (read.other_read_before) {
      EXPECT_EQ(cursor_.ReadBlobValue(kNotes, Find(cursor_, "b")), Text(200000, 'b'));
    }
    Bytes out(static_cast<std::size_t>(read.length), 0);
    ASSERT_EQ(cursor_.GetBlob(kNotes, record, read.offset, out.data(), read.length, false),
              read.count);
    const auto from = notes.begin() + read.offset;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + read.count), Bytes(from, from + read.count));
    EXPECT_EQ(cursor_.GetBlobSize(kNotes, record, false), 3000);
    cursor_.FreeBlob(kNotes, record, false);
  }
  EXPECT_EQ(cursor_.OpenBlobCount(), 0);
}

// An open value whose bytes the read areas gave up before it was read out is read again; when
// another cursor rewrote it meanwhile, that reads the record's value as an open would now.
TEST_F(BlobAccessTest, AReadOpenRewrittenBeforeItIsReadOutGivesTheNewValue) {
  Append("a", Text(3000), {});
  Append("b", Text(200000, 'b'), {});
  cursor_.Close();  // nothing cached: the value is read from the file
  cursor_.Open("Clips", false);
  TDataCursor other(directory_);
  other.Open("Clips", false);
  Bytes record = Find(cursor_, "a");
  ASSERT_EQ(cursor_.OpenBlob(kNotes, record, kBlobRead, false, false), 3000);
  Bytes edited = Edit(other, "a");
  SetBlob(other, edited, kNotes, Text(300, 'z'));
  other.ModifyRecord(edited, true, true, false);
  EXPECT_EQ(cursor_.ReadBlobValue(kNotes, Find(cursor_, "b")), Text(200000, 'b'));
  Bytes out(3000, 0);
  EXPECT_EQ(cursor_.GetBlob(kNotes, record, 0, out.data(), 3000, false), 300);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 300), Text(300, 'z'));
  cursor_.FreeBlob(kNotes, record, false);
}

TEST_F(BlobAccessTest, ADamagedChainGivesTheCorruptionCode) {
  Append("a", Text(2000), {});
  TBlobFile& blobs = cursor_.Table()->BlobFile();
  TBuffer* buffer = nullptr;
  ASSERT_TRUE(blobs.GetBuffer(nullptr, 0, 2, false, 0, buffer));
  static_cast<TBlock*>(buffer)->SetNext(1);  // back to the first block
  blobs.ReleaseBuffer(buffer);
  Bytes record = Find(cursor_, "a");
  EXPECT_EQ(CodeOf([&] { cursor_.OpenBlob(kNotes, record, kBlobRead, false, false); }),
            LEDRA_MEMOCORRUPT);
  EXPECT_EQ(cursor_.OpenBlobCount(), 0);
  // The record can still be deleted; its damaged chain is left alone.
  cursor_.DeleteRecord(record, true);
  EXPECT_EQ(cursor_.GetTableRecordCount(), 0);
}

// A link of one value's chain into another value's chain would give a value of the right
// length made of the other's bytes: the open refuses it.
TEST_F(BlobAccessTest, AChainLinkedIntoAnotherValuesChainGivesTheCorruptionCode) {
  Append("a", Text(20000), {});
  Append("b", Text(30000, 'A'), {});
  TBlobFile& blobs = cursor_.Table()->BlobFile();
  const auto with_block = [&](std::int32_t number, const std::function<void(TBlock&)>& use) {
    TBuffer* buffer = nullptr;
    ASSERT_TRUE(blobs.GetBuffer(nullptr, 0, number, false, 0, buffer));
    use(*static_cast<TBlock*>(buffer));
    blobs.ReleaseBuffer(buffer);
  };
  const auto next_of = [&](std::int32_t number) {
    std::int32_t next = 0;
    with_block(number, [&](TBlock& block) { next = block.Next(); });
    return next;
  };
  const std::int32_t a_second = next_of(Reference(Find(cursor_, "a"), kNotes));
  const std::int32_t b_first = Reference(Find(cursor_, "b"), kNotes);
  const std::int32_t a_third = next_of(a_second);
  for (const std::int32_t target : {b_first, next_of(b_first)}) {
    SCOPED_TRACE(target);
    with_block(a_second, [&](TBlock& block) { block.SetNext(target); });
    Bytes record = Find(cursor_, "a");
    EXPECT_EQ(CodeOf([&] { cursor_.OpenBlob(kNotes, record, kBlobRead, false, false); }),
              LEDRA_MEMOCORRUPT);
    EXPECT_EQ(cursor_.OpenBlobCount(), 0);
  }
  with_block(a_second, [&](TBlock& block) { block.SetNext(a_third); });
  Bytes record = Find(cursor_, "a");
  EXPECT_EQ(ReadBlob(cursor_, record, kNotes), Text(20000));
}

TEST_F(BlobAccessTest, AModifyStoppedByADamagedChainLeavesTheRecordAsItWas) {
  Append("a", Text(2000), {});
  Bytes before = Find(cursor_, "a");
  Bytes record = Edit(cursor_, "a");
  SetBlob(cursor_, record, kNotes, Text(3000, 'n'));
  TBlobFile& blobs = cursor_.Table()->BlobFile();
  TBuffer* buffer = nullptr;
  ASSERT_TRUE(blobs.GetBuffer(nullptr, 0, 2, false, 0, buffer));
  static_cast<TBlock*>(buffer)->SetNext(99);
  blobs.ReleaseBuffer(buffer);

  EXPECT_EQ(CodeOf([&] { cursor_.ModifyRecord(record, true, true, false); }), LEDRA_MEMOCORRUPT);
  cursor_.CancelRecord();
  Bytes stored = Find(cursor_, "a");
  EXPECT_EQ(Reference(stored, kNotes), Reference(before, kNotes));
  // The value is still open and changed: mended, the same write goes through.
  ASSERT_TRUE(blobs.GetBuffer(nullptr, 0, 2, false, 0, buffer));
  static_cast<TBlock*>(buffer)->SetNext(3);
  blobs.ReleaseBuffer(buffer);
  Bytes fresh = Find(cursor_, "a");
  ASSERT_EQ(cursor_.GetCurrentRecord(fresh, true), 0);
  const std::size_t at = cursor_.GetFieldDesc(kNotes).Offset;
  std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(at), 9,
              fresh.begin() + static_cast<std::ptrdiff_t>(at));
  cursor_.ModifyRecord(fresh, true, true, false);
  Bytes mended = Find(cursor_, "a");
  EXPECT_EQ(ReadBlob(cursor_, mended, kNotes), Text(3000, 'n'));
}

// A freed buffer keeps its field's description for the next open of the same list entry; an
// entry changed since (the list rebuilt, even in the same storage) is described anew.
TEST(BlobBufferReuseTest, AnEntryOfAChangedListIsDescribedAnew) {
  TFieldDescriptor notes = table_fixtures::Field("Notes", classlib::ftMemo, 0);
  notes.FieldNumber = 1;
  notes.Offset = 10;
  TFieldDescriptor packed = notes;
  packed.Name = "Packed";
  packed.Offset = 30;
  packed.Compression = 6;
  TFieldList list;
  list.BuildFieldList(std::span(&notes, 1), 64, false, "", "");
  const auto source = [&] { return TBlobFieldSource{&list.Fields()[0], list.Generation()}; };
  TBlobBuffer buffer(list.Fields()[0], 1, source());
  list.BuildFieldList(std::span(&packed, 1), 64, false, "", "");
  ASSERT_TRUE(list.Holds(list.Fields()[0]));
  buffer.Reuse(list.Fields()[0], 2, source());
  EXPECT_EQ(buffer.Field, list.Fields()[0]);
  EXPECT_EQ(buffer.Field.Name, "Packed");
  // A description from outside a list is compared.
  buffer.Reuse(notes, 3);
  EXPECT_EQ(buffer.Field, notes);
  EXPECT_FALSE(list.Holds(notes));
}

}  // namespace blob_access_test
}  // namespace dbe
