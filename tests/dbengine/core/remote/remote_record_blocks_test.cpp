// Record blocks of a remote cursor beside the same blocks read and written by a local cursor:
// forward, backward, absolute and bookmarked reads, refreshes, and writes from field-value
// blocks with BLOB data.
#include <gtest/gtest.h>

#include <cstring>

#include "dbengine/core/records/field_access.h"
#include "remote_cursor_fixture.h"

namespace dbe {
namespace {

// Checks block reads, refreshes, writes and deletes by running the same steps on a remote and a
// local cursor and handing what came out to Both. A read goes through Read, which packs the result
// code, count, record bytes and bookmark bytes into one value that compares as a whole. Writes
// start from ValueBlock, which lays out the fields as flagged values, and MemoText reads a stored
// memo back. Direct checks of names, counts and status bytes pin down the content as well, since
// two equal answers could both be wrong.
struct TBlockRead {
  TErrorCode Result = 0;
  std::int32_t Count = 0;
  std::vector<std::uint8_t> Records;
  std::vector<std::uint8_t> Bookmarks;
  bool operator==(const TBlockRead&) const = default;
};

// GoogleTest finds this by argument lookup when a comparison fails. It leaves the bytes out, so
// two blocks that differ in their bytes alone print the same text.
void PrintTo(const TBlockRead& read, std::ostream* out) {
  *out << "result " << read.Result << ", count " << read.Count;
}

class RemoteRecordBlocksTest : public RemoteCursorTest {
 protected:
  using TRead = std::function<TErrorCode(TDataCursor&, std::int32_t&, std::span<std::uint8_t>,
                                         std::span<std::uint8_t>)>;

  // Runs one block read with buffers sized for the wanted number of records. The callback gets
  // block.Count by reference: it goes in as the number asked for and comes back as the number
  // delivered.
  static TBlockRead Read(TDataCursor& cursor, std::int32_t wanted, const TRead& read) {
    TBlockRead block;
    // The 0xEE filler makes bytes the read did not write stand out from zeroed ones if they fall
    // inside the delivered part.
    block.Records.assign(static_cast<std::size_t>(wanted * cursor.GetRecordSize()), 0xEE);
    block.Bookmarks.assign(static_cast<std::size_t>(wanted * cursor.GetKeySize()), 0xEE);
    block.Count = wanted;
    block.Result = read(cursor, block.Count, block.Records, block.Bookmarks);
    // Only the delivered part counts.
    block.Records.resize(static_cast<std::size_t>(block.Count * cursor.GetRecordSize()));
    // With 20 wanted and 9 delivered, 9 bookmarks remain. Without the cut, leftovers past the
    // count would take part in operator==.
    block.Bookmarks.resize(static_cast<std::size_t>(block.Count * cursor.GetKeySize()));
    return block;
  }

  // Records lie back to back in the block, so record i starts at i times the record size.
  std::string NameAt(TDataCursor& cursor, const TBlockRead& block, std::int32_t i) {
    const auto size = static_cast<std::size_t>(cursor.GetRecordSize());
    return GetText(cursor, std::span(block.Records).subspan(static_cast<std::size_t>(i) * size, size),
                   kName, 20);
  }

  // A field-value block: the name, the number, and the memo's bytes at offset 0 of the data.
  static Bytes ValueBlock(TDataCursor& cursor, const std::string& name, std::int32_t number,
                          std::int32_t memo_length) {
    // The block starts zeroed, so a flag left alone reads as 0 and a short name is padded with
    // zero bytes. With a name width of w, the name's flag is at 0 and its text at 1, the number's
    // flag at 1+w and its value at 2+w, the memo's flag at 6+w, its length at 7+w and its offset
    // at 11+w.
    Bytes values(static_cast<std::size_t>(cursor.FieldValueBlockSize()), 0);
    const auto name_width = static_cast<std::size_t>(FieldValueBytes(cursor.GetFieldDesc(kName)));
    values[0] = 1;
    // The name's length is not checked here, so callers must keep it within the name field's
    // width.
    std::memcpy(values.data() + 1, name.data(), name.size());
    std::size_t at = 1 + name_width;
    values[at] = 1;
    WriteInt32LE(number, std::span(values).subspan(at + 1, 4));
    at += 5;
    // A negative length leaves the memo's flag at 0, while a length of 0 still sets it. The length
    // written is clamped, so -1 is stored as 0.
    values[at] = memo_length >= 0 ? 1 : 0;
    WriteInt32LE(std::max(memo_length, 0), std::span(values).subspan(at + 1, 4));
    WriteInt32LE(0, std::span(values).subspan(at + 5, 4));
    return values;
  }

  // Reads the memo of the record the cursor stands on, so callers position the cursor first. Open,
  // get and free work on the same record buffer, and the size that OpenBlob returns sets the
  // length of the text.
  static std::string MemoText(TDataCursor& cursor) {
    Bytes record = cursor.CurrentRecord();
    const std::int32_t size = cursor.OpenBlob(kMemo, record, kBlobRead, false, false);
    std::string text(static_cast<std::size_t>(size), '\0');
    cursor.GetBlob(kMemo, record, 0, text.data(), size, false);
    cursor.FreeBlob(kMemo, record, false);
    return text;
  }
};

TEST_F(RemoteRecordBlocksTest, BlocksReadTheSameRecordsAsALocalCursor) {
  for (int i = 0; i < 9; ++i) AppendBoth("b" + std::to_string(i), i);
  // Fewer records than asked: 8706 and the count of records there are.
  Both([&](TDataCursor& cursor) {
    return Read(cursor, 20, [](TDataCursor& c, std::int32_t& n, auto records, auto bookmarks) {
      return c.ReadFirstRecordBlock(n, records, bookmarks);
    });
  });
  // Read outside Both so that the content itself is checked: four records, the first of them b0.
  const TBlockRead first = Read(*remote_cursor_, 4, [](TDataCursor& c, std::int32_t& n,
                                                       auto records, auto bookmarks) {
    return c.ReadFirstRecordBlock(n, records, bookmarks);
  });
  EXPECT_EQ(first.Count, 4);
  EXPECT_EQ(NameAt(*remote_cursor_, first, 0), "b0");
  const TRead next = [](TDataCursor& c, std::int32_t& n, auto records, auto bookmarks) {
    return c.ReadNextRecordBlock(n, records, bookmarks);
  };
  const TRead prior = [](TDataCursor& c, std::int32_t& n, auto records, auto bookmarks) {
    return c.ReadPriorRecordBlock(n, records, bookmarks);
  };
  Both([&](TDataCursor& cursor) {
    // Nine records read in blocks of four cannot fill the third block, so the run covers full
    // blocks and a short one. The backward read then starts from wherever the short block left the
    // cursor, and the final position is compared too.
    cursor.SetToBegin();
    std::vector<TBlockRead> reads{Read(cursor, 4, next), Read(cursor, 4, next),
                                  Read(cursor, 4, next)};
    reads.push_back(Read(cursor, 3, prior));
    return std::make_pair(reads, PositionOf(cursor));
  });
  // Only two records before the position: they come compacted, in table order.
  Both([&](TDataCursor& cursor) {
    cursor.SetToRecordNumber(3);
    return Read(cursor, 5, prior);
  });
  Both([&](TDataCursor& cursor) {
    return Read(cursor, 3, [](TDataCursor& c, std::int32_t& n, auto records, auto bookmarks) {
      return c.ReadLastRecordBlock(n, records, bookmarks);
    });
  });
  // Record numbers count from 1. Three records from 1 or 4 fit within the nine, 9 leaves just the
  // last record, and 10 lies past the end.
  for (const std::int32_t start : {1, 4, 9, 10}) {
    Both([&](TDataCursor& cursor) {
      return Read(cursor, 3, [start](TDataCursor& c, std::int32_t& n, auto records, auto bookmarks) {
        return c.ReadAbsoluteRecordBlock(start, n, records, bookmarks);
      });
    });
  }
  const TBlockRead absolute_first = Read(*remote_cursor_, 1, [](TDataCursor& c, std::int32_t& n,
                                                                auto records, auto bookmarks) {
    return c.ReadAbsoluteRecordBlock(1, n, records, bookmarks);
  });
  EXPECT_EQ(NameAt(*remote_cursor_, absolute_first, 0), "b0");
  Both([&](TDataCursor& cursor) {
    cursor.SetToRecordNumber(5);
    Bytes bookmark(static_cast<std::size_t>(cursor.GetKeySize()), 0);
    cursor.GetBookmark(bookmark);
    // Moving away from record 5 makes sure the block is placed by the bookmark and not by where
    // the cursor happens to stand.
    cursor.SetToBegin();
    const TBlockRead after = Read(cursor, 2, [&](TDataCursor& c, std::int32_t& n, auto records,
                                                 auto bookmarks) {
      return c.ReadBookmarkRecordBlock(2, bookmark, true, n, records, bookmarks);
    });
    return std::make_tuple(after, PositionOf(cursor));
  });
}

TEST_F(RemoteRecordBlocksTest, ARefreshMarksADeletedRecordGoneAndRefreshesTheOthers) {
  for (int i = 0; i < 4; ++i) AppendBoth("r" + std::to_string(i), i);
  Both([&](TDataCursor& cursor) {
    // This block is kept across the delete, because the refresh finds its records again through
    // the bookmarks stored in it.
    TBlockRead block = Read(cursor, 4, [](TDataCursor& c, std::int32_t& n, auto records,
                                          auto bookmarks) {
      return c.ReadFirstRecordBlock(n, records, bookmarks);
    });
    // The second record goes meanwhile.
    cursor.SetToRecordNumber(2);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    // DeleteRecord takes the record's bytes, so the current record is fetched into the buffer
    // first.
    cursor.GetCurrentRecord(record, false);
    cursor.DeleteRecord(record, true);
    cursor.RefreshRecordBlock(4, block.Records, block.Bookmarks);
    const auto size = static_cast<std::size_t>(cursor.GetRecordSize());
    std::vector<std::pair<std::uint8_t, std::int32_t>> statuses;
    for (std::size_t i = 0; i < 4; ++i) {
      // After the refresh a record's first byte is its status and the next four hold an error
      // code. The deleted record shows status 1 with the code, while a record that is still there
      // shows 0.
      statuses.emplace_back(block.Records[i * size],
                            ReadInt32LE(std::span(block.Records).subspan(i * size + 1, 4)));
    }
    EXPECT_EQ(statuses[1], std::make_pair(std::uint8_t{1}, std::int32_t{LEDRA_KEYORRECDELETED}));
    EXPECT_EQ(statuses[0].first, 0);
    EXPECT_EQ(statuses[3].first, 0);
    return block;
  });
}

TEST_F(RemoteRecordBlocksTest, BlocksWriteRecordsWithTheirBlobsAndDeleteByBookmark) {
  const std::string memo(3000, 'm');
  Both([&](TDataCursor& cursor) {
    std::int32_t count = 0;
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    Bytes bookmark(static_cast<std::size_t>(cursor.GetKeySize()), 0);
    const auto* data = reinterpret_cast<const std::uint8_t*>(memo.data());
    // The value block says 3000 memo bytes at offset 0, and the data span carries exactly those
    // bytes.
    cursor.AddRecordBlock(count, ValueBlock(cursor, "blob", 7, 3000), std::span(data, memo.size()),
                          record, bookmark);
    EXPECT_EQ(count, 1);
    // The add filled in the bookmark, and going to it proves that it leads to the new record
    // before the memo is read.
    cursor.SetToBookmark(bookmark, false);
    EXPECT_EQ(MemoText(cursor), memo);
    // A duplicate name fails with its code in the record; nothing is written.
    std::int32_t refused = 0;
    Bytes failed(record.size(), 0);
    // With -1 the memo's flag stays 0, so the empty data span is consistent and the name is the
    // one cause of refusal. Status byte 2 marks the failed record.
    cursor.AddRecordBlock(refused, ValueBlock(cursor, "blob", 8, -1), {}, failed, bookmark);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(failed[0], 2);
    EXPECT_EQ(ReadInt32LE(std::span(failed).subspan(1, 4)), LEDRA_KEYVIOL);
    // The update writes over the bookmarked record.
    cursor.GetBookmark(bookmark);
    std::int32_t updated = 0;
    const std::string shorter = "short memo";
    cursor.UpdateRecordBlock(updated,
                             ValueBlock(cursor, "blob2", 9, static_cast<std::int32_t>(shorter.size())),
                             std::span(reinterpret_cast<const std::uint8_t*>(shorter.data()),
                                       shorter.size()),
                             record, bookmark);
    EXPECT_EQ(updated, 1);
    // The name changed from blob to blob2, so the memo is read through the bookmark as it stands
    // after the update.
    cursor.SetToBookmark(bookmark, false);
    EXPECT_EQ(MemoText(cursor), shorter);
    const std::int32_t number = GetInt(cursor, cursor.CurrentRecord(), kNumber);
    // A value block that claims more BLOB bytes than it carries is refused whole.
    std::int32_t damaged = 0;
    cursor.AddRecordBlock(damaged, ValueBlock(cursor, "other", 1, 10), {}, failed, bookmark);
    EXPECT_EQ(damaged, 0);
    // Counted before the delete, so the returned tuple shows the table both after the refusals and
    // after the delete.
    const std::int32_t after_refusals = cursor.GetTableRecordCount();
    // Deleting by bookmark: the record goes, a second time it is not found.
    Bytes bookmarks(static_cast<std::size_t>(cursor.GetKeySize()) * 2, 0);
    cursor.GetBookmark(std::span(bookmarks).first(static_cast<std::size_t>(cursor.GetKeySize())));
    // The second bookmark is a copy of the first. The block asks for the same record twice, and
    // the second request must fail by itself.
    std::copy_n(bookmarks.begin(), cursor.GetKeySize(), bookmarks.begin() + cursor.GetKeySize());
    Bytes records(static_cast<std::size_t>(cursor.GetRecordSize()) * 2, 0);
    std::int32_t deleted = 0;
    cursor.DeleteRecordBlock(2, deleted, records, bookmarks);
    // The second record's status starts one record size in, with its error code in the four bytes
    // after it.
    return std::make_tuple(number, after_refusals, deleted, cursor.GetTableRecordCount(),
                           records[0], records[record.size()],
                           ReadInt32LE(std::span(records).subspan(record.size() + 1, 4)));
  });
}

}  // namespace
}  // namespace dbe
