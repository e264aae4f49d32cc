// Table locks, semaphores, the table's size and header, SetToCursor, emptying, renaming and
// deleting through a remote session against the test server, beside the same on a local folder.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "remote_cursor_fixture.h"

namespace dbe {
namespace {

// Gives both tables twelve records and adds a second engine session whose cursors, opened by
// RivalOf, compete with the cursor under test.
class RemoteMaintenanceTest : public RemoteCursorTest {
 protected:
  RemoteMaintenanceTest() {
    // The remainder comes before the sum, so the names are m100, m105, m110, m103 and so on. As 5
    // and 12 share no factor, each of m100 to m111 comes up once and the unique index accepts them
    // all.
    for (int i = 0; i < 12; ++i) AppendBoth("m" + std::to_string(100 + 5 * i % 12), i);
    rival_session_ = engine_.CreateSession();
    // Without retries a lock the rival cannot get is refused at once, so the tests that expect a
    // refusal do not wait for it.
    rival_session_->SetLockRetryCount(0);
    rival_session_->SetLockWaitTime(1);
  }
  ~RemoteMaintenanceTest() override {
    // The rival cursors use directories of the rival session, so they are destroyed before the
    // session is freed.
    rivals_.clear();
    engine_.FreeSession(rival_session_);
  }

  // A cursor of another session on the same table as the cursor (the served folder for the
  // remote cursor), so that the two contend for locks.
  TDataCursor& RivalOf(TDataCursor& cursor) {
    const std::string folder = (&cursor == remote_cursor_.get() ? dir_.str() : local_dir_.str()) + "/";
    // The lookup itself adds an empty entry, and a null pointer marks a rival not opened yet. The
    // entry is already counted in the size below, so the directories are named Rival1 and Rival2.
    auto& rival = rivals_[&cursor];
    if (rival == nullptr) {
      TDataDirectory& directory =
          *rival_session_->OpenDirectory("Rival" + std::to_string(rivals_.size()), folder, 0, false, false);
      rival = std::make_unique<TDataCursor>(directory);
      rival->Open("Notes", false);
    }
    return *rival;
  }

  // Closes both cursors and opens them again, exclusive or shared.
  void ReopenBoth(bool exclusive) {
    for (TDataCursor* cursor : {remote_cursor_.get(), local_cursor_.get()}) {
      // Exclusive or shared is chosen at Open, so a switch needs a full close; an index or
      // position set before is not carried over by this method.
      cursor->Close();
      cursor->Open("Notes", exclusive);
    }
  }

  TDataSession* rival_session_ = nullptr;
  std::map<TDataCursor*, std::unique_ptr<TDataCursor>> rivals_;
};

TEST_F(RemoteMaintenanceTest, TableLocksKeepOtherSessionsOutUntilReleased) {
  Both([&](TDataCursor& cursor) {
    TDataCursor& rival = RivalOf(cursor);
    std::vector<TErrorCode> seen;
    // The steps run in order: the rival is tried while the lock is held, the holder locks a second
    // time, the rival is tried again after the release, and the last unlock comes when the cursor
    // holds nothing.
    cursor.LockTable();
    seen.push_back(CodeOf([&] { rival.LockTable(); }));
    seen.push_back(CodeOf([&] { cursor.LockTable(); }));
    cursor.UnlockTable();
    seen.push_back(CodeOf([&] { rival.LockTable(); }));
    rival.UnlockTable();
    seen.push_back(CodeOf([&] { cursor.UnlockTable(); }));
    return seen;
  });
  // Both lock calls of the remote cursor are sent, the repeated one too. The rival works on the
  // served folder directly, so its calls are not counted.
  EXPECT_EQ(server_->RequestCount(REQUEST_LOCKTABLE), 2);
}

TEST_F(RemoteMaintenanceTest, SemaphoresAreHeldForTheSessionThatTookThem) {
  Both([&](TDataCursor& cursor) {
    TDataCursor& rival = RivalOf(cursor);
    std::vector<bool> seen;
    // 3 is the semaphore the two sessions then pass between them; 0 and 100000 compare how both
    // sides answer numbers at the far ends.
    for (const std::int32_t number : {3, 0, 100000}) seen.push_back(cursor.LockSemaphore(number));
    seen.push_back(rival.LockSemaphore(3));
    seen.push_back(cursor.UnlockSemaphore(3));
    // The same call as two lines above, now after the cursor has given the semaphore up, so the
    // two answers show the handover.
    seen.push_back(rival.LockSemaphore(3));
    seen.push_back(rival.UnlockSemaphore(3));
    return seen;
  });
}

TEST_F(RemoteMaintenanceTest, TheTableSizeAndHeaderAreTheServedFiles) {
  EXPECT_GT(remote_cursor_->GetTableSize(), 0);
  // The rival reads the served folder without the server, so its size is a direct measure of the
  // file.
  EXPECT_EQ(remote_cursor_->GetTableSize(), RivalOf(*remote_cursor_).GetTableSize());
  Both([](TDataCursor& cursor) { return cursor.GetTableSize(); });
  remote_cursor_->Close();
  std::array<std::uint8_t, 512> remote_header{};
  std::array<std::uint8_t, 512> served_header{};
  // The preset shows whether the call fills in the password: left untouched it would still be "x".
  std::string remote_password = "x";
  std::string served_password;
  remote_cursor_->GetDataHeader(remote_header, remote_password);
  TDataCursor served(*rival_session_->OpenDirectory("Served", dir_.str() + "/", 0, false, false));
  // The header is read by table name alone; neither cursor has the table open at that moment.
  served.SetTableName("Notes");
  served.GetDataHeader(served_header, served_password);
  EXPECT_EQ(remote_header, served_header);
  EXPECT_EQ(remote_password, served_password);
}

TEST_F(RemoteMaintenanceTest, SetToCursorStandsOnTheOtherCursorsRecord) {
  TDataCursor remote_other(OpenRemote());
  TDataCursor local_other(*local_directory_);
  remote_other.Open("Notes", false);
  local_other.Open("Notes", false);
  for (TDataCursor* other : {&remote_other, &local_other}) {
    // Record 5 by name is m104, the ninth one appended (5 * 8 % 12 = 4). The number alone
    // therefore does not tell the record unless the order is known too.
    other->SetIndexName("ByName");
    other->SetToRecordNumber(5);
  }
  Both([&](TDataCursor& cursor) {
    // Each cursor is paired with one of its own side, so the two stand on the same table.
    TDataCursor& other = &cursor == remote_cursor_.get() ? remote_other : local_other;
    cursor.SetToCursor(other);
    return PositionOf(cursor);
  });
  // A cursor before its first record stands on no record.
  for (TDataCursor* other : {&remote_other, &local_other}) other->SetToBegin();
  Both([&](TDataCursor& cursor) {
    TDataCursor& other = &cursor == remote_cursor_.get() ? remote_other : local_other;
    return CodeOf([&] { cursor.SetToCursor(other); });
  });
}

TEST_F(RemoteMaintenanceTest, EmptyingRenamingAndDeletingMatchALocalFolder) {
  // Tried first while the table is open shared, with the outcome compared as a code; after the
  // exclusive reopening the call runs without CodeOf and has to succeed.
  Both([](TDataCursor& cursor) { return CodeOf([&] { cursor.EmptyTable(); }); });
  ReopenBoth(true);
  Both([](TDataCursor& cursor) {
    cursor.EmptyTable();
    return PositionOf(cursor);
  });
  // A directory of its own for listing names, so that the list on the remote side comes through
  // the remote session; it is closed at the end.
  TDataDirectory& remote_directory = OpenRemote();
  const auto names = [&](TDataCursor& cursor) {
    std::vector<std::string> list;
    (&cursor == remote_cursor_.get() ? remote_directory : *local_directory_).GetTableNames(list);
    // The served folder also holds the session fixture's own table.
    std::erase(list, "Clips");
    return list;
  };
  Both([&](TDataCursor& cursor) {
    // The table is closed before it is renamed, and the names listed afterwards show the rename on
    // each side.
    cursor.Close();
    cursor.RenameTable("Renamed");
    return names(cursor);
  });
  Both([&](TDataCursor& cursor) {
    cursor.SetTableName("Renamed");
    cursor.DeleteTable();
    return names(cursor);
  });
  session_.CloseDirectory(&remote_directory, false);
}

TEST_F(RemoteMaintenanceTest, StreamsOptimizingAndCopyingMatchALocalFolder) {
  // The scan of what a table holds, in the order of its name index.
  const auto view = [](TDataCursor& cursor) {
    cursor.SetIndexName("ByName");
    std::vector<std::vector<std::int64_t>> seen{PositionOf(cursor)};
    cursor.SetToBegin();
    while (cursor.GetNextRecord() == 0) seen.push_back(PositionOf(cursor));
    return seen;
  };
  std::vector<std::uint8_t> streams[2];
  Both([&](TDataCursor& cursor) {
    std::vector<std::uint8_t> stream = cursor.SaveToStream(0, false);
    // The stream is kept aside, as Both only compares its results and does not hand them back.
    streams[&cursor == remote_cursor_.get() ? 0 : 1] = stream;
    return stream;
  });
  ReopenBoth(true);
  Both([&](TDataCursor& cursor) {
    // Emptied first, so the records in the view can come from the stream alone.
    cursor.EmptyTable();
    // Both sides load the stream saved by the remote cursor, so the local table also proves that
    // stream whole and readable outside the server.
    cursor.LoadFromStream(streams[0], 0, false, false);
    return view(cursor);
  });
  Both([&](TDataCursor& cursor) {
    cursor.CopyTable("", "Copied", true);
    // The copy is opened through the cursor's own directory, so on the remote side it is read back
    // through the server.
    TDataCursor copy(*cursor.Directory());
    copy.Open("Copied", false);
    return view(copy);
  });
  Both([&](TDataCursor& cursor) {
    // Optimizing works on the closed table; the view needs it open again and shows that the
    // records and their name order survived.
    cursor.Close();
    cursor.OptimizeTable("ByName", true);
    cursor.Open("Notes", true);
    return view(cursor);
  });
}

}  // namespace
}  // namespace dbe

namespace dbe {
namespace {

// An encrypted twin of "Notes" in both folders: the password travels to the server's session
// and its table opens, reads and writes there as a local one does here.
class RemoteEncryptedTableTest : public RemoteCursorTest {
 protected:
  static constexpr char kPassword[] = "open sesame";

  // Both tables are created straight in their folders by the local session. The inner block
  // destroys the creating cursor before its directory is closed.
  RemoteEncryptedTableTest() {
    local_session_->AddPassword(kPassword);
    for (const std::string& folder : {dir_.str() + "/", local_dir_.str() + "/"}) {
      TDataDirectory& directory = *local_session_->OpenDirectory("Secret", folder, 0, false, false);
      {
        TTableDefinition definition;
        definition.Encrypted = true;
        definition.Password = kPassword;
        definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 20),
                             table_fixtures::Field("Number", classlib::ftInteger, 0),
                             table_fixtures::Field("Memo", classlib::ftMemo, 0)};
        table_fixtures::Number(definition.Fields);
        definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
        TDataCursor creator(directory);
        creator.SetTableName("Secret");
        creator.Exclusive = true;
        creator.CreateTable(definition, false, false);
      }
      local_session_->CloseDirectory(&directory, false);
    }
    // The password was needed only for the creation. Taking it away lets the tests start with
    // neither session knowing it.
    local_session_->RemoveAllPasswords();
  }
};

TEST_F(RemoteEncryptedTableTest, AnEncryptedTableOpensOnceThePasswordIsGiven) {
  TDataCursor remote(OpenRemote());
  TDataCursor local(*local_directory_);
  const TErrorCode refused = CodeOf([&] { remote.Open("Secret", false); });
  // Equal codes are not enough, as two opens that wrongly succeeded would be equal too.
  EXPECT_NE(refused, 0);
  EXPECT_EQ(refused, CodeOf([&] { local.Open("Secret", false); }));
  // Each side has its own session, so the password is given to both before the same cursors try
  // again.
  session_.AddPassword(kPassword);
  local_session_->AddPassword(kPassword);
  std::vector<std::vector<std::int64_t>> seen[2];
  int side = 0;
  // The array must list the remote cursor first, as side counts along with it and picks the half
  // of seen to fill.
  for (TDataCursor* cursor : {&remote, &local}) {
    cursor->Open("Secret", false);
    for (int i = 0; i < 3; ++i) {
      Bytes record = NewRecord(*cursor, "s" + std::to_string(i), i);
      cursor->AppendRecord(record, true, true, false, false, false);
    }
    cursor->SetToBegin();
    while (cursor->GetNextRecord() == 0) seen[side].push_back(PositionOf(*cursor));
    ++side;
  }
  EXPECT_EQ(seen[0], seen[1]);
  // Guards the comparison above, which two empty scans would also pass.
  EXPECT_EQ(seen[0].size(), 3u);
}

}  // namespace
}  // namespace dbe
