// A cursor of a remote session against the test server, beside a local cursor on a twin table:
// opening, moves, key search, ranges, record changes and reads ahead give the same results.
#include <gtest/gtest.h>

#include "remote_cursor_fixture.h"

namespace dbe {
namespace {

// The fixture's constructor has already opened both cursors, so this test reads only what the open
// left behind. GetIndexCount gives 1 although the table was created with a primary and a secondary
// index: the primary one is not counted, and the secondary one is number 1.
TEST_F(RemoteCursorTest, ARemoteTableOpensWithItsFieldsAndIndexes) {
  TDataCursor& cursor = *remote_cursor_;
  EXPECT_TRUE(cursor.IsRemote());
  EXPECT_NE(cursor.RemoteHandle(), 0u);
  EXPECT_EQ(cursor.GetFieldCount(), local_cursor_->GetFieldCount());
  EXPECT_EQ(cursor.GetRecordSize(), local_cursor_->GetRecordSize());
  EXPECT_EQ(cursor.GetFieldDesc(kName).Name, "Name");
  EXPECT_EQ(cursor.GetIndexCount(), 1);
  EXPECT_EQ(cursor.GetIndexDesc(kByName).Name, "ByName");
  // No index name has been set yet, so the active index is 0 and not the 1 of "ByName".
  EXPECT_EQ(cursor.ActiveIndex(), 0);
  EXPECT_EQ(PositionOf(cursor), PositionOf(*local_cursor_));
  // One request in all: the twin cursor and the creation of both tables go through the local
  // session and do not reach the server.
  EXPECT_EQ(server_->RequestCount(REQUEST_OPENCURSOR), 1);
}

TEST_F(RemoteCursorTest, AnOpenOfATableTheServerLacksFailsWithTheServersError) {
  // Fresh cursors are used because the fixture's own two already have a table open.
  TDataCursor cursor(OpenRemote());
  TDataCursor local(*local_directory_);
  const TErrorCode remote_code = CodeOf([&] { cursor.Open("Missing", false); });
  // Checked apart from the comparison below, since two opens that both succeeded would give equal
  // codes as well.
  EXPECT_NE(remote_code, 0);
  EXPECT_EQ(remote_code, CodeOf([&] { local.Open("Missing", false); }));
  EXPECT_FALSE(cursor.Active());
}

TEST_F(RemoteCursorTest, MovesAndRecordNumbersMatchALocalCursor) {
  // Names run against the numbers, from name100 for 0 down to name89 for 11. By name, name100
  // comes first, then name89 up to name99, so the name order is not the order of appending.
  for (int i = 0; i < 12; ++i) AppendBoth("name" + std::to_string(100 - i), i);
  const auto scan = [](bool forward) {
    return [forward](TDataCursor& cursor) {
      std::vector<std::vector<std::int64_t>> seen;
      forward ? cursor.SetToBegin() : cursor.SetToEnd();
      seen.push_back(PositionOf(cursor));
      // The fill of 0xEE makes it visible whether a read that fails leaves the buffer alone or
      // writes to it.
      Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0xEE);
      for (;;) {
        const TErrorCode code =
            forward ? cursor.GetNextRecord(record) : cursor.GetPriorRecord(record);
        // Position and buffer are kept before the code is tested, so the read that fails at the
        // end is compared too. With 12 records one scan gives 1 + 13 * 2 = 27 rows.
        seen.push_back(PositionOf(cursor));
        seen.emplace_back(record.begin(), record.end());
        if (code != 0) break;
      }
      return seen;
    };
  };
  for (const std::string index : {"", "ByName"}) {
    SCOPED_TRACE(index);
    Both([&](TDataCursor& cursor) {
      // The index stays active for both scans and for the jumps by number in the same pass.
      cursor.SetIndexName(index);
      return std::make_pair(cursor.ActiveIndex(), PositionOf(cursor));
    });
    Both(scan(true));
    Both(scan(false));
    // For 12 records these are the first, the last and one between, with one number outside each
    // end.
    for (const std::int32_t number : {0, 1, 5, 12, 13}) {
      Both([&](TDataCursor& cursor) {
        const bool done = cursor.SetToRecordNumber(number);
        return std::make_pair(done, PositionOf(cursor));
      });
    }
  }
}

TEST_F(RemoteCursorTest, ReadsAheadHandOutTheSameRecordsWithFewerRequests) {
  for (int i = 0; i < 40; ++i) AppendBoth("n" + std::to_string(1000 + i), i);
  remote_cursor_->SetRemoteReadCount(16);
  // The test measures a difference from here, so requests sent before do not count.
  const std::int32_t before = server_->RequestCount(REQUEST_GETNEXTRECORD);
  Both([](TDataCursor& cursor) {
    std::vector<std::vector<std::int64_t>> seen;
    cursor.SetToBegin();
    while (cursor.GetNextRecord() == 0) seen.push_back(PositionOf(cursor));
    seen.push_back(PositionOf(cursor));
    return seen;
  });
  // 40 records in reads of 16 take 16 + 16 + 8. The third reply also settles that the table ends
  // there, as the closing read that finds nothing adds no fourth request.
  EXPECT_EQ(server_->RequestCount(REQUEST_GETNEXTRECORD) - before, 3);
  // A move of another kind drops the records kept: the next read starts from the position.
  Both([](TDataCursor& cursor) {
    // The path is record 1, record 2, back to 1 and forward to 2 again. Record 3 was next among
    // the records read ahead, so a kept record handed out after the move back would leave the
    // cursor on the wrong one.
    cursor.SetToBegin();
    cursor.GetNextRecord();
    cursor.GetNextRecord();
    cursor.GetPriorRecord();
    cursor.GetNextRecord();
    return PositionOf(cursor);
  });
}

TEST_F(RemoteCursorTest, KeySearchLocateBookmarksAndRangesMatchALocalCursor) {
  for (int i = 0; i < 30; ++i) AppendBoth("k" + std::to_string(100 + 3 * i), i);
  Both([](TDataCursor& cursor) {
    // The index stays set on both cursors for the rest of the test: the key search, the record
    // number, the bookmark and the range below all work in name order.
    cursor.SetIndexName("ByName");
    return PositionOf(cursor);
  });
  struct Case {
    std::string Name;
    bool Nearest;
  };
  // The stored names run from k100 to k187 in steps of 3. So k103 is found, k104 falls between
  // k103 and k106 and is tried without and with Nearest, k999 lies after all names and "a" before
  // them.
  for (const Case& probe : {Case{"k103", false}, Case{"k104", false}, Case{"k104", true},
                            Case{"k999", true}, Case{"a", true}}) {
    SCOPED_TRACE(probe.Name);
    Both([&](TDataCursor& cursor) {
      // The 0 for Number is filler: the key of the active index is made of Name alone.
      const Bytes values = NewRecord(cursor, probe.Name, 0);
      // The output starts as zeros on both sides, so a search that writes nothing into it still
      // compares equal.
      Bytes output(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
      const bool found = cursor.FindKey(false, values, 0, probe.Nearest, 0, output);
      return std::make_tuple(found, output, PositionOf(cursor));
    });
    Both([&](TDataCursor& cursor) {
      const Bytes values = NewRecord(cursor, probe.Name, 0);
      // Locate takes the fields to compare as a list of field numbers and its length, so Number in
      // the value record plays no part.
      const std::uint16_t fields[] = {static_cast<std::uint16_t>(kName)};
      const bool found = cursor.Locate(1, fields, values, true, 0);
      return std::make_pair(found, PositionOf(cursor));
    });
  }
  Both([](TDataCursor& cursor) {
    // Record 7 by name is k118 (100 + 3 * 6). The bookmark is taken there before the move to the
    // end, so the cursor can get back by the bookmark alone.
    cursor.SetToRecordNumber(7);
    Bytes bookmark(static_cast<std::size_t>(cursor.GetKeySize()), 0);
    cursor.GetBookmark(bookmark);
    cursor.SetToEnd();
    const bool back = cursor.SetToBookmark(bookmark, false);
    return std::make_tuple(back, bookmark, PositionOf(cursor));
  });
  Both([](TDataCursor& cursor) {
    // k110 lies between the stored k109 and k112, while k130 is itself stored (100 + 3 * 10), so
    // the range has one bound of each kind.
    const Bytes low = NewRecord(cursor, "k110", 0);
    const Bytes high = NewRecord(cursor, "k130", 0);
    cursor.SetRange(false, low, 0, high, 0);
    // The first row is the position right after SetRange, before a move of the test's own; the
    // last one is the position ResetRange leaves.
    std::vector<std::vector<std::int64_t>> seen{PositionOf(cursor)};
    cursor.SetToBegin();
    while (cursor.GetNextRecord() == 0) seen.push_back(PositionOf(cursor));
    cursor.ResetRange();
    seen.push_back(PositionOf(cursor));
    return seen;
  });
}

TEST_F(RemoteCursorTest, EditsAndDeletesMatchALocalCursor) {
  for (int i = 0; i < 6; ++i) AppendBoth("e" + std::to_string(i), i);
  Both([](TDataCursor& cursor) {
    // Record 3 is "e2": the names were appended in rising order, so the number means the same
    // record by name and by order of appending.
    cursor.SetToRecordNumber(3);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    cursor.GetCurrentRecord(record, false);
    // The second read returns its code into the comparison, and its buffer is the one changed and
    // given to ModifyRecord.
    const TErrorCode code = cursor.GetCurrentRecord(record, true);
    PutInt(cursor, record, kNumber, 333);
    PutText(cursor, record, kName, "changed");
    cursor.ModifyRecord(record, true, true, false);
    return std::make_tuple(code, record, PositionOf(cursor));
  });
  Both([](TDataCursor& cursor) {
    cursor.SetToRecordNumber(2);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    // DeleteRecord is handed the record's content, so the buffer is read from the current position
    // first.
    cursor.GetCurrentRecord(record, false);
    cursor.DeleteRecord(record, true);
    return PositionOf(cursor);
  });
  Both([](TDataCursor& cursor) {
    cursor.SetToRecordNumber(1);
    Bytes clone(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    const TErrorCode code = cursor.CloneCurrentRecord(clone);
    return std::make_pair(code, clone);
  });
  // A duplicate name is refused by the unique index on both sides, and nothing is stored.
  Both([](TDataCursor& cursor) {
    // "e0" is still in the table: the edit above changed "e2" and the delete removed "e1".
    Bytes record = NewRecord(cursor, "e0", 99);
    const TErrorCode code = CodeOf([&] { cursor.AppendRecord(record, true, true, false, false, false); });
    // Both sides should still count five records, six appended less one deleted.
    return std::make_pair(code, cursor.GetTableRecordCount());
  });
  Both([](TDataCursor& cursor) {
    // The closing scan compares the stored result of all the steps above, not just the positions
    // they returned.
    std::vector<std::vector<std::int64_t>> seen;
    cursor.SetToBegin();
    while (cursor.GetNextRecord() == 0) seen.push_back(PositionOf(cursor));
    return seen;
  });
}

// The whole value of the memo of the cursor's current record.
std::string MemoOf(TDataCursor& cursor) {
  // A copy of the current record is used, and the same buffer goes through opening, reading and
  // freeing, since the blob calls find their blob by field and record.
  std::vector<std::uint8_t> record = cursor.CurrentRecord();
  const std::int32_t size = cursor.OpenBlob(RemoteCursorTest::kMemo, record, kBlobRead, false, false);
  // OpenBlob returned the length of the value, so the text is sized for one read of the whole memo
  // from offset 0.
  std::string text(static_cast<std::size_t>(size), '\0');
  cursor.GetBlob(RemoteCursorTest::kMemo, record, 0, text.data(), size, false);
  cursor.FreeBlob(RemoteCursorTest::kMemo, record, false);
  return text;
}

TEST_F(RemoteCursorTest, BlobsAreWrittenWithTheirRecordsAndReadBack) {
  std::string long_memo(5000, 'x');
  // Every seventh character becomes a letter that changes as it goes: a at 0, h at 7, o at 14, v
  // at 21, c at 28. A piece of the memo that is lost or put in the wrong place then changes the
  // text.
  for (std::size_t i = 0; i < long_memo.size(); i += 7) long_memo[i] = static_cast<char>('a' + i % 26);
  Both([&](TDataCursor& cursor) {
    Bytes record = NewRecord(cursor, "memo", 1);
    // The blob is opened and filled on a record that is not stored yet; AppendRecord then takes
    // the memo along, so the blob is freed only after it.
    cursor.OpenBlob(kMemo, record, kBlobReadWrite, false, false);
    cursor.PutBlob(kMemo, record, 0, long_memo.data(), static_cast<std::int32_t>(long_memo.size()),
                   false);
    cursor.AppendRecord(record, true, true, false, false, false);
    cursor.FreeBlob(kMemo, record, false);
    const std::string appended = MemoOf(cursor);
    // A changed memo goes with the modified record; the record itself stays.
    Bytes edit(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    // The record is read into its own buffer first, because the blob is opened, cut and written
    // through that buffer and ModifyRecord gets the same one.
    cursor.GetCurrentRecord(edit, false);
    cursor.GetCurrentRecord(edit, true);
    cursor.OpenBlob(kMemo, edit, kBlobReadWrite, false, true);
    // Cutting to 12 and then writing 5 characters at offset 12 leaves 17. Without the cut the rest
    // of the 5000 would still follow the new tail.
    cursor.TruncateBlob(kMemo, edit, 12, false);
    cursor.PutBlob(kMemo, edit, 12, "+tail", 5, false);
    cursor.ModifyRecord(edit, true, true, false);
    const std::string modified = MemoOf(cursor);
    return std::make_tuple(appended, modified, cursor.OpenBlobCount(),
                           GetText(cursor, cursor.CurrentRecord(), kName, 20));
  });
  // Both proves only that the two sides agree; this fixes the value itself, "axxxxxxhxxxx+tail".
  EXPECT_EQ(MemoOf(*remote_cursor_), long_memo.substr(0, 12) + "+tail");
}

TEST_F(RemoteCursorTest, AnotherSessionsChangeIsSeenAfterARefresh) {
  AppendBoth("first", 1);
  // This cursor opens the served folder directly through the local session, so its append reaches
  // the table without passing through the remote session.
  TDataCursor other(*local_session_->OpenDirectory("Served", dir_.str() + "/", 0, false, false));
  other.Open("Notes", false);
  Bytes record = NewRecord(other, "second", 2);
  other.AppendRecord(record, true, true, false, false, false);
  remote_cursor_->Refresh();
  EXPECT_EQ(remote_cursor_->GetTableRecordCount(), 2);
  remote_cursor_->SetToEnd();
  // SetToEnd stands after the last record, so one step back lands on it. The assertion stops the
  // test here on failure, since the next line reads the current record.
  ASSERT_EQ(remote_cursor_->GetPriorRecord(), 0);
  EXPECT_EQ(GetText(*remote_cursor_, remote_cursor_->CurrentRecord(), kName, 20), "second");
}

TEST_F(RemoteCursorTest, DamagedRepliesOfCursorRequestsGiveTheirErrorsAndWriteNothingTwice) {
  AppendBoth("one", 1);
  server_->SetFault(REQUEST_GETNEXTRECORD, TReplyFault::kValuePastEnd);
  remote_cursor_->SetToBegin();
  EXPECT_EQ(CodeOf([&] { remote_cursor_->GetNextRecord(); }), LEDRA_UNCOMPRESS);
  // The reply of an append is lost: the record was stored once, and the error says so.
  server_->SetFault(REQUEST_APPENDRECORD, TReplyFault::kCloseMidReply);
  // The record is put together before the faulty request, so CodeOf catches an error of the append
  // alone.
  Bytes record = NewRecord(*remote_cursor_, "two", 2);
  EXPECT_EQ(CodeOf([&] { remote_cursor_->AppendRecord(record, true, true, false, false, false); }),
            LEDRA_REMOTECOMMLOST);
  // One request for "one" and one for "two". A third would mean that the client had sent the lost
  // append again.
  EXPECT_EQ(server_->RequestCount(REQUEST_APPENDRECORD), 2);
  remote_cursor_->Refresh();
  // "one" and "two": the server had stored the record before its reply broke off.
  EXPECT_EQ(remote_cursor_->GetTableRecordCount(), 2);
  // After the lost connection the session reconnects and the cursor goes on.
  remote_cursor_->SetToBegin();
  EXPECT_EQ(remote_cursor_->GetNextRecord(), 0);
  EXPECT_EQ(GetText(*remote_cursor_, remote_cursor_->CurrentRecord(), kName, 20), "one");
}

TEST_F(RemoteCursorTest, ACursorGoesOnAfterTheServerRestartsOrFallsSilent) {
  for (int i = 0; i < 3; ++i) AppendBoth("s" + std::to_string(i), i);
  // The code is compared along with the position, so a failed read cannot pass for one that merely
  // stayed in place.
  const auto next = [](TDataCursor& cursor) {
    const TErrorCode code = cursor.GetNextRecord();
    return std::make_pair(code, PositionOf(cursor));
  };
  Both([](TDataCursor& cursor) {
    cursor.SetToBegin();
    return PositionOf(cursor);
  });
  // Of the three records this step reads the first, the step after the restart the second, and the
  // step after the silent request the third.
  Both(next);
  server_->Restart();
  Both(next);
  // A low timeout keeps the wait for the silent server short; it has to be set before the request
  // that gets no answer.
  session_.RemoteTimeout = 1;
  server_->SetFault(REQUEST_GETNEXTRECORD, TReplyFault::kSilent);
  // Only the remote cursor makes this failing read. Had it moved the position, the remote cursor
  // would be one record ahead of the local one in the next step.
  EXPECT_EQ(CodeOf([&] { remote_cursor_->GetNextRecord(); }), LEDRA_REMOTECOMMLOST);
  // The position stayed where the last answered request left it.
  Both(next);
}

}  // namespace
}  // namespace dbe
