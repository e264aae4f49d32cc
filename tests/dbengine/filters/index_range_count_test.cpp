// Index ranges over trees of several levels: the counts the optimizer takes and the records
// the filters mark, against a plain scan of the rows, for every comparison and bound, in an
// ascending, a descending and a unique index; and the walks along an index's leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "clip_rows.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/filters/index_range.h"
#include "dbengine/filters/index_tree_walks.h"
#include "support/temp_dir.h"

namespace dbe::testing {
namespace {

// The tests build one table of random rows and keep each row's value in memory, so every answer
// taken from an index can be checked against a plain loop over that copy. Ranges are compared by
// count and by the records they set in a bitmap, while leaf walks are compared with each other and
// with the known order of the keys. Record numbers and ids coincide, because rows are only
// appended, with ids rising from 1. The shared table is read and not written once built, so the
// tests may run in any order.
constexpr std::int32_t kRangeRows = 6000;
constexpr std::int32_t kDistinctValues = 400;
// The primary index is number 0, and the secondary ones follow in the order in which the
// definition lists them.
constexpr std::int32_t kIdIndex = 0;
constexpr std::int32_t kValueIndex = 1;
constexpr std::int32_t kValueDescendingIndex = 2;

// Id and a value with about one NULL in ten, small index pages: three levels of pages, with
// runs of equal values now inside one leaf, now across two.
struct RangeTable {
  // The page size decides how many keys fit in a leaf, and so how many leaves and levels the walks
  // meet. The default gives many small leaves; StartSmallAndGrow passes 8192 to get long ones.
  explicit RangeTable(std::uint16_t index_page_size = 1024) {
    TTableDefinition definition;
    definition.IndexPageSize = index_page_size;
    definition.Fields = {clip_rows::Field("Id", classlib::ftInteger, 0),
                         clip_rows::Field("Value", classlib::ftInteger, 0)};
    std::uint16_t offset = 25;
    for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
      definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
      definition.Fields[i].Offset = offset;
      // Each field starts one byte beyond the end of the one before it. With four-byte integers
      // the offsets are 25 and 30.
      offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
    }
    definition.PrimaryIndex = clip_rows::Index("", {1}, true);
    definition.SecondaryIndexes = {clip_rows::Index("ByValue", {2}, false),
                                   clip_rows::Index("ByValueDescending", {2}, false, true)};
    TDataCursor creator(directory);
    creator.SetTableName("Ranges");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    cursor.Open("Ranges", true);
    // The fixed seed and the plain modulo, with no library distribution, give the same rows on
    // every run and platform.
    std::mt19937 random(20261214);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    directory.StartTransaction(false);
    for (std::int32_t id = 1; id <= kRangeRows; ++id) {
      cursor.InitRecord(record);
      Put(record, 1, id);
      std::optional<std::int32_t> value;
      // The second number is drawn only when the first does not end in NULL, so changing either
      // draw shifts all the rows after it. Values run from 0 to 399.
      if (random() % 10 != 0) value = static_cast<std::int32_t>(random() % kDistinctValues);
      if (value) Put(record, 2, *value);
      // The copy must grow in step with the appends, NULL rows included, or record n would no
      // longer be found at n - 1.
      values.push_back(value);
      cursor.AppendRecord(record, false, false, false, false, false);
    }
    directory.CommitTransaction(true, true, false);
  }

  // Writes the value as four bytes, lowest first: 777 is 0x309 and becomes 09 03 00 00. The cast
  // to unsigned keeps the shifts well defined for negative values too.
  void Put(std::vector<std::uint8_t>& record, std::int32_t field, std::int32_t value) {
    std::vector<std::uint8_t> bytes(4);
    for (int i = 0; i < 4; ++i) {
      bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
          static_cast<std::uint32_t>(value) >> (8 * i));
    }
    cursor.PutField(field, record, bytes);
  }

  // Members are built in this order and destroyed in reverse: the cursor needs the directory,
  // which needs the session and the path. The temporary directory must stay first so that it
  // outlives everything that has files open in it.
  testing_support::TempDir dir;
  TEngineInstance instance;
  TDataSession& session = *instance.DataEngine().CreateSession();
  TDataDirectory directory{session, dir.str() + "/", "db"};
  TDataCursor cursor{directory};
  std::vector<std::optional<std::int32_t>> values;  // record n at n - 1
};

// An integer constant token (NULL without a value).
std::unique_ptr<TExpToken> IntegerConstant(std::optional<std::int32_t> value) {
  // The bytes use the same lowest-first layout as RangeTable::Put, so that constant and key
  // compare alike. A NULL constant carries four zero bytes, and only IsNull tells it from the
  // number 0.
  auto token = std::make_unique<TExpToken>();
  TExpToken& constant = *token;
  constant.Kind = kKindConstant;
  constant.DataType = kDataTypeInteger;
  constant.SetDataSize(4);
  constant.IsNull = value ? 0 : 1;
  for (int i = 0; i < 4; ++i) {
    constant.Value[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(value.value_or(0)) >> (8 * i));
  }
  return token;
}

// What "field op constant" selects from an index, by the rules of its ranges: ordering
// comparisons leave NULLs out, <> keeps them.
bool Selects(TExpCode op, std::optional<std::int32_t> field, std::int32_t constant) {
  // The default branch stands for kCodeGreaterEqual, so an operator newly added to kComparisons
  // needs its own case here or it would be judged as >=.
  switch (op) {
    case kCodeEqual: return field && *field == constant;
    case kCodeNotEqual: return !field || *field != constant;
    case kCodeLess: return field && *field < constant;
    case kCodeLessEqual: return field && *field <= constant;
    case kCodeGreater: return field && *field > constant;
    default: return field && *field >= constant;
  }
}

class IndexRangeCountTest : public ::testing::Test {
 protected:
  // The 6000 rows are built once for the suite. A test that wrote to this table would break the
  // counts the others expect.
  static void SetUpTestSuite() { table_ = std::make_unique<RangeTable>(); }
  static void TearDownTestSuite() { table_.reset(); }

  // The index keys field 1 (Id) or field 2 (Value).
  std::optional<std::int32_t> KeyOf(std::int32_t index, std::int32_t record) const {
    if (index == kIdIndex) return record;
    return table_->values[static_cast<std::size_t>(record - 1)];
  }

  // Goes through the records by number, so the result is ascending and can be compared directly
  // with SetRecords.
  std::vector<std::int32_t> Scan(std::int32_t index, TExpCode op, std::int32_t constant) const {
    std::vector<std::int32_t> records;
    for (std::int32_t n = 1; n <= kRangeRows; ++n) {
      if (Selects(op, KeyOf(index, n), constant)) records.push_back(n);
    }
    return records;
  }

  static std::vector<std::int32_t> SetRecords(const TDataBitmap& bitmap) {
    std::vector<std::int32_t> records;
    // FindNext moves n on to the next set bit, which is why the loop has no step of its own. The
    // search starts from 0, and records are numbered from 1.
    for (std::int32_t n = 0; bitmap.FindNext(n);) records.push_back(n);
    return records;
  }

  TDataBitmap EmptyBitmap() const {
    TDataBitmap bitmap;
    // The bitmap is sized by record slots, as its bits are numbered by record and not by position
    // in an index.
    bitmap.SetBitCount(table_->cursor.GetRecordSlotCount());
    bitmap.ClearAll();
    return bitmap;
  }

  inline static std::unique_ptr<RangeTable> table_;
};

constexpr TExpCode kComparisons[] = {kCodeEqual,   kCodeNotEqual,     kCodeLess,
                                     kCodeLessEqual, kCodeGreater, kCodeGreaterEqual};

TEST_F(IndexRangeCountTest, CountsAndMarksMatchAScan) {
  struct Case {
    const char* name;
    std::int32_t index;
    std::vector<std::int32_t> constants;
  };
  // The constants reach past both ends of the keys as well as into the middle. Ids run from 1 to
  // 6000, so "< 1" and "> 6000" must be empty, while "<> 6001" must select all 6000 rows. For the
  // values, -1 and 400 lie just outside 0 to 399.
  const Case cases[] = {
      {"unique ids", kIdIndex, {0, 1, 2, 777, 2999, 3000, 5999, 6000, 6001}},
      {"values", kValueIndex, {-1, 0, 1, 57, 200, 201, 398, 399, 400}},
      {"values descending", kValueDescendingIndex, {-1, 0, 1, 57, 200, 201, 398, 399, 400}},
  };
  for (const Case& row : cases) {
    // One range object answers all the comparisons and constants of its index, so a result that
    // leaked from one call into the next would show up as a mismatch.
    TIndexRange range(table_->cursor, row.index);
    for (const TExpCode op : kComparisons) {
      for (const std::int32_t value : row.constants) {
        SCOPED_TRACE(::testing::Message() << row.name << " op " << static_cast<int>(op)
                                          << " constant " << value);
        const std::unique_ptr<TExpToken> constant = IntegerConstant(value);
        const std::vector<std::int32_t> expected = Scan(row.index, op, value);
        EXPECT_EQ(range.CountCondition(op, constant.get(), 0),
                  static_cast<std::int32_t>(expected.size()));
        TDataBitmap marked = EmptyBitmap();
        marked.SetAll();  // marking clears first
        range.MarkCondition(op, constant.get(), 0, marked);
        EXPECT_EQ(SetRecords(marked), expected);
      }
    }
  }
}

// Only agreement is checked here: the count must equal the number of bits marked, whatever a
// comparison with NULL selects. Selects takes a plain number and cannot supply an expected list.
TEST_F(IndexRangeCountTest, NullConstantCountsWhatItMarks) {
  for (const std::int32_t index : {kValueIndex, kValueDescendingIndex}) {
    TIndexRange range(table_->cursor, index);
    const std::unique_ptr<TExpToken> constant = IntegerConstant(std::nullopt);
    for (const TExpCode op : kComparisons) {
      SCOPED_TRACE(::testing::Message() << "index " << index << " op " << static_cast<int>(op));
      TDataBitmap marked = EmptyBitmap();
      range.MarkCondition(op, constant.get(), 0, marked);
      EXPECT_EQ(range.CountCondition(op, constant.get(), 0), marked.CountSet());
    }
  }
}

TEST_F(IndexRangeCountTest, AddingKeepsTheBitsAlreadySet) {
  TIndexRange range(table_->cursor, kValueIndex);
  TDataBitmap gathered = EmptyBitmap();
  // Indexed by record number, with element 0 unused, hence the extra element.
  std::vector<bool> expected(static_cast<std::size_t>(kRangeRows) + 1, false);
  // An OR of conditions: each adds its records to those of the ones before.
  const std::pair<TExpCode, std::int32_t> parts[] = {
      {kCodeEqual, 57}, {kCodeLess, 3}, {kCodeEqual, 57}, {kCodeGreaterEqual, 398},
      {kCodeEqual, 1000}};
  // The second 57 must leave its bits set rather than toggle them, and 1000, which no row holds,
  // must leave the bitmap as it was. Clearing first, as MarkCondition does, would lose the earlier
  // parts.
  for (const auto& [op, value] : parts) {
    const std::unique_ptr<TExpToken> constant = IntegerConstant(value);
    range.AddCondition(op, constant.get(), 0, gathered);
    for (const std::int32_t n : Scan(kValueIndex, op, value)) {
      expected[static_cast<std::size_t>(n)] = true;
    }
  }
  std::vector<std::int32_t> expected_records;
  for (std::int32_t n = 1; n <= kRangeRows; ++n) {
    if (expected[static_cast<std::size_t>(n)]) expected_records.push_back(n);
  }
  EXPECT_EQ(SetRecords(gathered), expected_records);
}

// The leaf-at-a-time walk gives the same references as the single ones, each leaf's in one
// block, and a block that stops the walk is the last one given.
TEST_F(IndexRangeCountTest, LeafBlockWalksGiveTheSingleWalksReferences) {
  TDataCursor& cursor = table_->cursor;
  TIndexFile& file = cursor.Table()->IndexFile();
  for (const std::int32_t index : {kIdIndex, kValueIndex, kValueDescendingIndex}) {
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "index " << index << (backward ? " backward" : ""));
      const TKeyLayout layout = IndexKeyLayout(cursor, index);
      std::vector<std::int32_t> single;
      VisitLeafReferences(file, layout, backward, [&](std::int32_t n) {
        single.push_back(n);
        return true;
      });
      std::vector<std::int32_t> joined;
      std::size_t blocks = 0;
      VisitLeafReferenceBlocks(file, layout, backward, [&](std::span<const std::int32_t> block) {
        EXPECT_FALSE(block.empty());
        joined.insert(joined.end(), block.begin(), block.end());
        ++blocks;
        return true;
      });
      EXPECT_EQ(joined, single);
      // More than two blocks are needed for the check below: with exactly two, the walk would end
      // after the second one even if it ignored the callback's answer.
      ASSERT_GT(blocks, 2u);  // several leaves
      std::size_t given = 0;
      VisitLeafReferenceBlocks(file, layout, backward, [&](std::span<const std::int32_t>) {
        // The first block returns true (1 < 2) and the second false (2 < 2). A walk that went on
        // regardless would push the count past 2.
        return ++given < 2;
      });
      EXPECT_EQ(given, 2u);
    }
  }
}

// Blocks start small and grow: a walk that stops within its first keys is handed few of them,
// one that goes on soon takes the rest of each leaf at once. Leaves of large pages hold several
// first blocks' worth of keys; the blocks together still give every key once, in order.
TEST(IndexLeafBlocksTest, StartSmallAndGrow) {
  // This test has its own table, since the shared one's small leaves would cut the blocks short
  // before they could grow.
  RangeTable wide(8192);
  TDataCursor& cursor = wide.cursor;
  TIndexFile& file = cursor.Table()->IndexFile();
  std::vector<std::int32_t> ids(kRangeRows);
  for (std::int32_t n = 1; n <= kRangeRows; ++n) ids[n - 1] = n;
  for (const std::int32_t index : {kIdIndex, kValueIndex, kValueDescendingIndex}) {
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "index " << index << (backward ? " backward" : ""));
      const TKeyLayout layout = IndexKeyLayout(cursor, index);
      std::vector<std::int32_t> joined;
      std::vector<std::size_t> sizes;
      VisitLeafReferenceBlocks(file, layout, backward, [&](std::span<const std::int32_t> block) {
        joined.insert(joined.end(), block.begin(), block.end());
        sizes.push_back(block.size());
        return true;
      });
      ASSERT_GT(sizes.size(), 3u);
      EXPECT_EQ(sizes.front(), static_cast<std::size_t>(kFirstReferenceBlock));
      // A block may at most double from one to the next: the limit is one first block at i = 0,
      // two at i = 1 and 128 at i = 7. It is an upper limit only, because the end of a leaf can
      // make a block shorter.
      for (std::size_t i = 0; i < std::min<std::size_t>(sizes.size(), 8); ++i) {
        EXPECT_LE(sizes[i], static_cast<std::size_t>(kFirstReferenceBlock) << i);
      }
      // Without this check, blocks that stayed at their first size would pass the limits above.
      EXPECT_GT(*std::ranges::max_element(sizes), 4u * kFirstReferenceBlock);
      // In ascending key order: the ids, or the values with NULLs together.
      if (backward) std::ranges::reverse(joined);
      if (index == kIdIndex) {
        EXPECT_EQ(joined, ids);
        continue;
      }
      std::vector<std::int32_t> values;
      for (const std::int32_t n : joined) {
        if (const auto value = wide.values[static_cast<std::size_t>(n - 1)]) {
          values.push_back(*value);
        }
      }
      // By now the list is in forward index order, whichever way the walk went, so the descending
      // index gives falling values and needs one more turn.
      if (index == kValueDescendingIndex) std::ranges::reverse(values);
      EXPECT_TRUE(std::ranges::is_sorted(values));
      // Sorting destroys the key order, so it has to wait until the values are checked. Equality
      // with the ids then proves that every record, NULL ones included, came exactly once.
      std::ranges::sort(joined);
      EXPECT_EQ(joined, ids);
    }
  }
}

TEST_F(IndexRangeCountTest, LeafWalksVisitEveryKeyInOrderEitherWay) {
  TDataCursor& cursor = table_->cursor;
  TIndexFile& file = cursor.Table()->IndexFile();
  std::vector<std::int32_t> ascending_ids(kRangeRows);
  for (std::int32_t n = 1; n <= kRangeRows; ++n) ascending_ids[n - 1] = n;
  for (const std::int32_t index : {kIdIndex, kValueIndex, kValueDescendingIndex}) {
    SCOPED_TRACE(index);
    const TKeyLayout layout = IndexKeyLayout(cursor, index);
    std::vector<std::int32_t> forward;
    std::vector<std::int32_t> backward;
    VisitLeafReferences(file, layout, false, [&](std::int32_t n) {
      forward.push_back(n);
      return true;
    });
    VisitLeafReferences(file, layout, true, [&](std::int32_t n) {
      backward.push_back(n);
      return true;
    });
    ASSERT_EQ(forward.size(), static_cast<std::size_t>(kRangeRows));
    // The backward walk must be the exact mirror of the forward one, also among records with equal
    // values, where the value alone does not fix the order.
    EXPECT_EQ(std::vector<std::int32_t>(forward.rbegin(), forward.rend()), backward);
    if (index == kIdIndex) {
      EXPECT_EQ(forward, ascending_ids);
    }
    // The values come in the index's direction, NULLs together.
    std::vector<std::int32_t> values;
    for (const std::int32_t n : forward) {
      if (const auto value = KeyOf(index, n)) values.push_back(*value);
    }
    if (index == kValueDescendingIndex) {
      // Reading from the back turns a falling run such as 399, 399, 398 into a rising one, so the
      // same sort check serves the descending index.
      EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    } else {
      EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
    // A walk that stops early has visited nothing further.
    std::vector<std::int32_t> first;
    VisitLeafReferences(file, layout, true, [&](std::int32_t n) {
      first.push_back(n);
      // The hundredth record is stored before the callback returns false, so a walk that stops at
      // once leaves exactly 100 entries.
      return first.size() < 100;
    });
    EXPECT_EQ(first, std::vector<std::int32_t>(backward.begin(), backward.begin() + 100));
  }
}

}  // namespace
}  // namespace dbe::testing
