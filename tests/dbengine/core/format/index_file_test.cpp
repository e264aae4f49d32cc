// The index file over an in-memory file: the creation sequence byte for byte, definitions read
// back, pages written and read through the cache, and damaged pages refused.
#include "dbengine/core/format/index_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/index_page.h"
#include "error_code_of.h"
#include "memory_table_fixture.h"

namespace dbe {
namespace index_file_test {

using Bytes = std::vector<std::uint8_t>;

// A definition over one field, with the key size its field calls for: one byte ahead of the value,
// the value's width, and four more bytes when the index is not unique. Index("ByParentId", 4, 4,
// false) gives 1 + 4 + 4 = 9; a unique index on the same field would give 5.
TIndexDescriptor Index(const std::string& name, std::uint16_t field, std::uint16_t width,
                       bool unique) {
  TIndexDescriptor index;
  index.Name = name;
  index.FieldCount = 1;
  index.FieldNumbers[0] = field;
  index.Unique = unique;
  index.KeySize = static_cast<std::uint16_t>(1 + width + (unique ? 0 : 4));
  return index;
}

// Create stores this definition at kTextIndexEntry, and the reopened file must give back an equal
// one. No key field is set here, so the field count and numbers keep their defaults.
TIndexDescriptor TextIndex() {
  TIndexDescriptor text;
  text.Name = kTextIndexName;
  text.KeySize = kTextIndexKeySize;
  text.Compression = kFullCompression;
  text.NoKeyStatistics = true;
  return text;
}

// Low byte first, as the file stores its numbers.
void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// One length byte, then the characters with no terminator; what follows the name keeps the zeros
// the buffer was filled with.
void PutName(Bytes& bytes, std::size_t at, const std::string& name) {
  bytes[at] = static_cast<std::uint8_t>(name.size());
  std::memcpy(&bytes[at + 1], name.data(), name.size());
}

class IndexFileTest : public MemoryTableTest {
 protected:
  IndexFileTest() {
    file_.InMemory = true;
    file_.FileName = "Clips.idx";
  }
  // Some tests end with the file already closed, so it is closed here only if still open.
  ~IndexFileTest() override {
    if (file_.Opened) file_.Close();
  }

  // Reads the file from its start to its present size. This moves the file position, so a test
  // that writes afterwards has to seek first.
  Bytes FileBytes() {
    const std::int64_t size = file_.GetSize();
    Bytes bytes(static_cast<std::size_t>(size));
    file_.Seek(TBaseFile::kFromBeginning, 0);
    file_.ReadBuffer(bytes.data(), static_cast<std::int32_t>(size), false);
    return bytes;
  }

  // What the creation sequence must have written: header, then the definitions area.
  Bytes ExpectedNewFile(const std::vector<TIndexDescriptor>& indexes) {
    // Zeros up to the first page: a 512-byte header and 32 definitions of 768 bytes, 512 + 32 *
    // 768 = 25088. Whatever is not set below must be zero in the file too.
    Bytes bytes(kIndexPagesOffset, 0);
    bytes[0] = 1;  // the forced header write counted once
    bytes[8] = 6;
    const TMD5Digest& digest = engine_.SignatureDigest();
    std::memcpy(&bytes[9], digest.data(), digest.size());
    bytes[29] = 1;
    // The primary index is not counted: the clip table's seven definitions store 6.
    bytes[33] = static_cast<std::uint8_t>(indexes.size() - 1);
    bytes[291] = 1;  // keys in the current text order
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      const std::size_t at = 512 + 768 * i;
      // The primary entry is expected without a name, even where the row's definition carries one,
      // such as ByIndex.
      if (i > 0) PutName(bytes, at, indexes[i].Name);
      Put16(bytes, at + 61, indexes[i].KeySize);
      bytes[at + 128] = indexes[i].Unique || i == 0 ? 1 : 0;
      bytes[at + 130] = 1;
      Put16(bytes, at + 259, indexes[i].FieldNumbers[0]);
    }
    // The text index has the last entry, number 31: 31 * 768 = 0x5D00.
    const std::size_t text = 512 + 0x5D00;
    PutName(bytes, text, "Sys Text");
    Put16(bytes, text + 61, 68);
    bytes[text + 129] = 3;
    bytes[text + 515] = 1;
    return bytes;
  }

  // Builds a new file in the order the golden bytes assume. The first definition becomes the
  // primary index, so the list must not be empty; the others get numbers 1, 2 and so on in list
  // order. Header and definitions are written only after the last definition is set, both forced,
  // and the buffers are then reset so that a test starts without cached pages.
  void Create(const std::vector<TIndexDescriptor>& indexes) {
    file_.CreateFile();
    file_.SetPrimaryIndex(indexes[0]);
    for (std::size_t i = 1; i < indexes.size(); ++i) file_.AddSecondaryIndex(indexes[i]);
    file_.SetIndexDescriptor(kTextIndexEntry, TextIndex());
    file_.WriteHeader(true);
    file_.WriteIndexDescriptors(true);
    file_.ResetBuffers();
  }

  // The engine and the table come from the base class, so they are built before this file and
  // destroyed after it.
  TIndexFile file_{engine_, table_};
};

TEST_F(IndexFileTest, CreationSequenceWritesGoldenBytes) {
  struct Row {
    const char* name;
    std::vector<TIndexDescriptor> indexes;
  } rows[] = {
      {"one-field table with the default primary index", {DefaultPrimaryIndexDescriptor()}},
      {"clip table",
       {Index("ByIndex", 1, 4, true), Index("ByParentId", 4, 4, false),
        Index("ByModificationDateTime", 16, 8, false), Index("ByOrdering", 25, 8, false),
        Index("ByCreationDateTime", 15, 8, false), Index("ByClipFormatNum", 26, 4, false),
        Index("ByHashText", 30, 4, false)}},
  };
  // Both rows use the same file object: each round ends with Close, and the next Create starts the
  // file anew.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Create(row.indexes);
    EXPECT_EQ(file_.GetSize(), 25088);
    EXPECT_EQ(FileBytes(), ExpectedNewFile(row.indexes));

    // Reopened so that the definitions compared below come from the file's bytes.
    file_.Close();
    file_.Open();
    ASSERT_EQ(file_.GetIndexCount(), static_cast<std::int32_t>(row.indexes.size() - 1));
    // Starts at 1 because the primary entry does not come back as it was given: its name is not
    // stored.
    for (std::size_t i = 1; i < row.indexes.size(); ++i) {
      EXPECT_EQ(file_.GetIndexDescriptor(static_cast<std::int32_t>(i)), row.indexes[i]);
    }
    EXPECT_EQ(file_.GetIndexDescriptor(kTextIndexEntry), TextIndex());
    // Names are looked up without regard to case or surrounding blanks. The one-field table has no
    // secondary index, so the row is let through by its size.
    EXPECT_TRUE(file_.IndexNameExists(" byparentid ") || row.indexes.size() == 1);
    // The clip table's key fields: timestamps 15, 16 and 25, integers elsewhere.
    std::vector<TFieldDescriptor> fields(30);
    // Field numbers count from 1, the vector from 0. The types must agree with the widths given to
    // Index above, 8 for a timestamp and 4 for an integer, or the key sizes would not fit the
    // fields.
    for (int number : {15, 16, 25}) fields[number - 1].DataType = kDataTypeTimestamp;
    for (TFieldDescriptor& field : fields) {
      if (field.DataType == kDataTypeUnknown) field.DataType = kDataTypeInteger;
    }
    file_.FieldDefinitions = &fields;
    EXPECT_TRUE(file_.VerifyHeader(nullptr));
    // The vector dies at the end of this round, so the file must not keep pointing to it.
    file_.FieldDefinitions = nullptr;
    file_.Close();
  }
}

// One refusal per rule, each with its own code: a second primary index, an empty name, a name
// starting with a digit or a blank, a name already in use, a BLOB key field, and one index too
// many.
TEST_F(IndexFileTest, DefinitionsAreRefusedAsTheEngineDoes) {
  Create({Index("ByIndex", 1, 4, true), Index("ByParentId", 4, 4, false)});
  EXPECT_EQ(CodeOf([&] { file_.SetPrimaryIndex(DefaultPrimaryIndexDescriptor()); }), 9993);
  EXPECT_EQ(CodeOf([&] { file_.AddSecondaryIndex(Index("", 4, 4, false)); }), 10010);
  EXPECT_EQ(CodeOf([&] { file_.AddSecondaryIndex(Index("1st", 4, 4, false)); }), 10022);
  EXPECT_EQ(CodeOf([&] { file_.AddSecondaryIndex(Index(" ByParentId", 4, 4, false)); }), 10022);
  // Differs from the existing name only in case and a trailing blank, and still counts as the same
  // name.
  EXPECT_EQ(CodeOf([&] { file_.AddSecondaryIndex(Index("byparentid ", 4, 4, false)); }), 10027);
  std::array<bool, kMaxIndexFields> blob{};
  // The flags run parallel to the key fields: this one marks the first field as a BLOB.
  blob[0] = true;
  EXPECT_EQ(CodeOf([&] { file_.AddSecondaryIndex(Index("ByBlob", 32, 8, false), blob); }), 12292);
  // Fills the remaining places, each under a name of its own, so that the last call can fail only
  // for the count.
  for (int i = file_.GetIndexCount(); i < kMaxSecondaryIndexes; ++i) {
    file_.AddSecondaryIndex(Index('X' + std::to_string(i), 4, 4, false));
  }
  EXPECT_EQ(CodeOf([&] { file_.AddSecondaryIndex(Index("Y", 4, 4, false)); }), 9487);
}

TEST_F(IndexFileTest, DeletingAnIndexMovesTheLaterOnesDown) {
  Create({DefaultPrimaryIndexDescriptor(), Index("A", 2, 4, false), Index("B", 3, 4, false),
          Index("C", 4, 4, false), Index("D", 5, 4, false), Index("E", 6, 4, false)});
  // Root numbers made to follow the index numbers, 10 for A up to 50 for E, so that a root left
  // behind by its definition shows. No such pages exist in the file.
  for (int i = 1; i <= 5; ++i) file_.SetRootPage(i, 10 * i);
  file_.DeleteIndex(2, true);
  EXPECT_EQ(file_.GetIndexCount(), 4);
  const char* names[] = {"A", "C", "D", "E"};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(file_.GetIndexDescriptor(i).Name, names[i - 1]);
    // With B gone, C moves from 3 to 2 and brings its root 30, which is 10 * (2 + 1); A stays at 1
    // with root 10.
    EXPECT_EQ(file_.GetRootPage(i), i == 1 ? 10 : 10 * (i + 1));
  }
  // The place the last index moved out of must be blank again, definition and root alike.
  EXPECT_EQ(file_.GetIndexDescriptor(5), TIndexDescriptor{});
  EXPECT_EQ(file_.GetRootPage(5), 0);

  file_.DeleteIndex(1, false);  // emptied, kept
  EXPECT_EQ(file_.GetRootPage(1), 0);
  EXPECT_EQ(file_.GetIndexDescriptor(1).Name, "A");
}

// Subtree counts read from a damaged page may be anything: sums and steps stay in range.
TEST_F(IndexFileTest, SubtreeCountsAtTheEndOfTheRangeDoNotOverflow) {
  Create({DefaultPrimaryIndexDescriptor()});
  TBuffer* buffer = nullptr;
  ASSERT_TRUE(file_.GetBuffer(nullptr, 0, file_.GetFreePage(), false, 0, buffer));
  auto* page = static_cast<TPage*>(buffer);
  page->SetPageType(kRootPage);
  const std::uint8_t key[5] = {1, 0, 0, 0, 1};
  for (std::int32_t i = 0; i < 2; ++i) {
    // InsertEntry takes the number of the entry to insert after, 0 for the front, and sets the
    // variable to the new entry's number. That is why a copy of the loop counter is passed.
    std::int32_t position = i;
    page->InsertEntry(key, position);
    page->SetCount(position, INT32_MAX);
  }
  // Two counts of 2147483647 add up to 4294967294, so the sum is held at the top of the range.
  EXPECT_EQ(page->TotalKeys(), INT32_MAX);
  page->IncCount(1);
  EXPECT_EQ(page->GetCount(1), INT32_MAX);
  // The same at the other end: taking one from the lowest value leaves it there.
  page->SetCount(2, INT32_MIN);
  page->DecCount(2);
  EXPECT_EQ(page->GetCount(2), INT32_MIN);
  file_.ReleaseBuffer(page);
}

// A leaf's references taken at once are those of its entries one by one, either way round and
// for a part of the page.
TEST_F(IndexFileTest, ALeafsReferencesAtOnceAreItsEntriesReferences) {
  Create({DefaultPrimaryIndexDescriptor()});
  TBuffer* buffer = nullptr;
  ASSERT_TRUE(file_.GetBuffer(nullptr, 0, file_.GetFreePage(), false, 0, buffer));
  auto* page = static_cast<TPage*>(buffer);
  page->SetPageType(kLeafPage);
  const std::int32_t slots[] = {7, 3, 250000, 1, 90};
  for (std::int32_t i = 0; i < 5; ++i) {
    const std::uint8_t key[5] = {1, 0, 0, 0, static_cast<std::uint8_t>(i + 1)};
    std::int32_t position = i;
    page->InsertEntry(key, position);
    // The slots are in no order, so a result sorted by reference instead of by entry would fail.
    page->SetReference(position, slots[i]);
  }
  const struct {
    const char* name;
    std::size_t taken;
    bool reversed;
    std::vector<std::int32_t> expected;
  } cases[] = {
      {"all, in order", 5, false, {7, 3, 250000, 1, 90}},
      {"all, reversed", 5, true, {90, 1, 250000, 3, 7}},
      {"the first two, reversed", 2, true, {3, 7}},
      {"more than the page holds", 7, false, {7, 3, 250000, 1, 90, -1, -1}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Filled with -1 so that places beyond the page's five entries show whether they were left
    // alone. A shorter span takes entries from the front of the page and only then turns them
    // round: two of them reversed give 3, 7.
    std::vector<std::int32_t> references(row.taken, -1);
    page->GetReferences(references, row.reversed);
    EXPECT_EQ(references, row.expected);
  }
  file_.ReleaseBuffer(page);
}

// The total is kept between asks: every change of the page, and every load of it, must show in
// the next one, which always equals the sum of the counts.
TEST_F(IndexFileTest, AnInnerPagesTotalFollowsEveryChangeAndLoad) {
  Create({DefaultPrimaryIndexDescriptor()});
  TBuffer* buffer = nullptr;
  const std::int32_t number = file_.GetFreePage();
  ASSERT_TRUE(file_.GetBuffer(nullptr, 0, number, false, 0, buffer));
  auto* page = static_cast<TPage*>(buffer);
  page->SetPageType(kRootPage);
  const std::uint8_t key[5] = {1, 0, 0, 0, 1};
  for (std::int32_t i = 0; i < 4; ++i) {
    std::int32_t position = i;
    page->InsertEntry(key, position);
    page->SetCount(position, 10 * (i + 1));
  }
  // The counts of the entries before entry before, clamped; by default all of them.
  const auto sum = [&](std::int32_t before = 0) {
    if (before == 0) before = page->EntryCount() + 1;
    // Added up in 64 bits and clamped once at the end; clamping after each step would give another
    // result when a negative count follows large ones.
    std::int64_t keys = 0;
    for (std::int32_t n = 1; n < before; ++n) keys += page->GetCount(n);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(keys, INT32_MIN, INT32_MAX));
  };
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"a count set", [&] { page->SetCount(2, 5); }},
      {"a count up", [&] { page->IncCount(4); }},
      {"a count down", [&] { page->DecCount(1); }},
      {"an entry inserted",
       [&] {
         // Goes in behind entry 1 and becomes entry 2, moving the later counts up by one.
         std::int32_t position = 1;
         page->InsertEntry(key, position);
         page->SetCount(position, 7);
       }},
      {"an entry deleted",
       [&] {
         std::int32_t position = 3;
         page->DeleteEntry(position);
       }},
      {"counts past the top of the range",
       [&] {
         page->SetCount(1, INT32_MAX);
         page->SetCount(2, INT32_MAX);
       }},
      {"and back into it", [&] { page->SetCount(2, -5); }},
      {"the first entry deleted",
       [&] {
         std::int32_t position = 1;
         page->DeleteEntry(position);
       }},
      {"entries copied in",
       [&] {
         const TPageFormat& format = page->Format();
         Bytes slots(static_cast<std::size_t>(page->EntryBytes()) * 2, 0);
         // Only the low byte of the first slot's count is set, so the page must total 40 with the
         // second entry adding nothing.
         slots[static_cast<std::size_t>(SubtreeCountOffset(format))] = 40;
         // The copy below goes straight into the page's memory, past the setters. The entry count
         // is set for it first, and the compressed size is worked out from the new bytes
         // afterwards.
         page->SetEntryCount(2);
         std::memcpy(page->GetEntryKey(1), slots.data(), slots.size());
         page->ComputeCompressedSize();
       }},
      {"the entries cut", [&] { page->SetEntryCount(1); }},
      {"written and read back from the file",
       [&] {
         // With the page released, written and dropped from the cache, GetBuffer has to load it
         // from the file. The old pointer is no longer usable, so page is set again; the lambdas
         // hold it by reference and see the new one.
         file_.ReleaseBuffer(page);
         file_.FlushBuffers();
         file_.ClearBuffers();
         ASSERT_TRUE(file_.GetBuffer(nullptr, 0, number, false, 0, buffer));
         page = static_cast<TPage*>(buffer);
       }},
      {"another image loaded into the cached page, as after the other process's write",
       [&] {
         // A page built outside the cache; Clear(0) readies it for the primary index before it
         // gets a type and entries.
         TPage other(file_);
         other.Clear(0);
         other.SetPageType(kRootPage);
         for (std::int32_t i = 0; i < 3; ++i) {
           std::int32_t position = i;
           other.InsertEntry(key, position);
           other.SetCount(position, 100 + i);
         }
         Bytes image(static_cast<std::size_t>(file_.GetBufferSize()));
         other.SaveTo(image.data());
         // The page is loaded while neither pinned nor modified, then pinned again to balance the
         // release at the end of the test.
         page->Unpin();
         page->Modified = false;
         page->LoadFrom(image.data());
         page->Pin();
       }},
      {"the state of another page taken",
       [&] {
         TPage other(file_);
         other.Clear(0);
         other.SetPageType(kRootPage);
         std::int32_t position = 0;
         other.InsertEntry(key, position);
         other.SetCount(position, 99);
         page->CopyDataFrom(other);
         page->AssignState(other);
       }},
      {"cleared", [&] { page->Clear(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This ask does more than check the start: it makes the page work out and keep its total, so a
    // change that fails to drop the kept value shows in the next comparison.
    ASSERT_EQ(page->TotalKeys(), sum());
    c.change();
    EXPECT_EQ(page->TotalKeys(), sum());
    // Entries near the end are counted from the kept total.
    for (std::int32_t n = 1; n <= page->EntryCount() + 1; ++n) {
      EXPECT_EQ(page->KeysBefore(n), sum(n)) << n;
    }
  }
  file_.ReleaseBuffer(page);
}

TEST_F(IndexFileTest, PagesRoundTripThroughTheCacheAndTheFreeList) {
  TIndexDescriptor index = Index("ByTitle", 10, 4, true);
  index.Compression = kLeadingCompression;
  Create({DefaultPrimaryIndexDescriptor(), index});
  EXPECT_EQ(file_.GetFreePage(), 1);  // empty list: the next page

  TBuffer* buffer = nullptr;
  ASSERT_TRUE(file_.GetBuffer(nullptr, 1, file_.GetFreePage(), false, 0, buffer));
  auto* page = static_cast<TPage*>(buffer);
  page->SetPageType(kRootLeafPage);
  // Each literal is split because \x would otherwise take the following A, A and C as hex digits.
  // The strings hold four characters, and the fifth key byte is the terminating zero that data()
  // provides.
  const std::string keys[] = {"\x01" "AAC", "\x01" "AAB"};
  std::int32_t position = 0;
  for (const std::string& key : keys) {
    // Back to the front for each key: AAB is inserted before AAC, which leaves the entries in key
    // order.
    position = 0;
    page->InsertEntry(reinterpret_cast<const std::uint8_t*>(key.data()), position);
    page->SetReference(position, 7);
    // Called once the entry is in place, as the bytes it shares with its neighbours can then be
    // compared.
    page->UpdateCompression(position, true, false);
  }
  // The second key shares three bytes with the first, so it needs 1 + 2 + 4 = 7 where the first
  // needs 1 + 5 + 4 = 10.
  EXPECT_EQ(page->CompressedSize(), 10 + 7);  // 0|5 key bytes|ref, then 3|2 key bytes|ref
  file_.ReleaseBuffer(page);
  file_.FlushBuffers();
  file_.ClearBuffers();

  ASSERT_TRUE(file_.GetBuffer(nullptr, 1, 1, false, 0, buffer));
  page = static_cast<TPage*>(buffer);
  ASSERT_EQ(page->EntryCount(), 2);
  EXPECT_EQ(std::memcmp(page->GetEntryKey(1), keys[1].data(), 4), 0);
  EXPECT_EQ(std::memcmp(page->GetEntryKey(2), keys[0].data(), 4), 0);
  EXPECT_EQ(page->TotalKeys(), 2);
  std::int32_t first = 1;
  // On deletion the size is adjusted first, while the entry and its neighbours are still there to
  // compare.
  page->UpdateCompression(first, false, false);
  page->DeleteEntry(first);
  // AAC is now the first entry, with no key before it to share bytes with, so it counts in full
  // again.
  EXPECT_EQ(page->CompressedSize(), 10);
  EXPECT_EQ(page->GetReference(1), 7);

  // Freed: the list's head, linked to nothing as the list was empty.
  page->SetNextPage(file_.GetFreePage() == file_.Header().NextPage ? 0 : file_.GetFreePage());
  page->SetEntryCount(0);
  file_.SetFreePage(1);
  file_.ReleaseBuffer(page);
  EXPECT_EQ(file_.GetFreePage(), 1);
}

TEST_F(IndexFileTest, ADamagedPageIsRefusedWith8965) {
  // Page 1 is first written as a sound page and dropped from the cache, so that each row can
  // overwrite its first bytes in the file and have them read back.
  Create({DefaultPrimaryIndexDescriptor()});
  TBuffer* buffer = nullptr;
  ASSERT_TRUE(file_.GetBuffer(nullptr, 0, 1, false, 0, buffer));
  static_cast<TPage*>(buffer)->SetPageType(kRootLeafPage);
  file_.ReleaseBuffer(buffer);
  file_.FlushBuffers();
  file_.ClearBuffers();
  struct Row {
    const char* name;
    // The page's type, then its entry count with the low byte first: FF 01 is 511 entries.
    Bytes header;
  } rows[] = {
      {"entry count beyond the page", {kLeafPage, 0xFF, 0x01}},
      {"unknown type", {9, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Pages are numbered from 1, so page 1 lies right at the start of the page area.
    file_.Seek(TBaseFile::kFromBeginning, kIndexPagesOffset);
    file_.WriteBuffer(row.header.data(), static_cast<std::int32_t>(row.header.size()));
    // The refused page is not cached: the next try reads it again from the file.
    EXPECT_EQ(CodeOf([&] { file_.GetBuffer(nullptr, 0, 1, false, 0, buffer); }), 8965);
    EXPECT_EQ(file_.Head(), nullptr);
  }
}

TEST_F(IndexFileTest, ForeignHeadersAreRefusedAtOpen) {
  Create({DefaultPrimaryIndexDescriptor()});
  file_.Close();
  struct Row {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    TErrorCode code;
  } rows[] = {
      {"older format", 8, 5, 12035},
      {"newer format", 8, 7, 12036},
      {"foreign digest", 9, 0, 12036},
      {"31 secondary indexes", 33, 31, 8961},
  };
  // Each round opens a sound file, keeps its bytes, damages one of them, expects the next open to
  // fail, and restores the header for the following row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_.Open();
    const Bytes original = FileBytes();
    Bytes changed = original;
    changed[row.offset] = row.value;
    // The digest byte is flipped instead of being set to the row's value, so it differs from the
    // stored one whatever that is.
    if (row.offset == 9) changed[9] ^= 0xFF;
    file_.Seek(TBaseFile::kFromBeginning, 0);
    file_.WriteBuffer(changed.data(), 512);
    file_.Close();
    EXPECT_EQ(CodeOf([&] { file_.Open(); }), row.code);
    // The refused open leaves the file attached for its table to close: put the header back.
    file_.Seek(TBaseFile::kFromBeginning, 0);
    file_.WriteBuffer(original.data(), 512);
    file_.Close();
  }
}

}  // namespace index_file_test
}  // namespace dbe
