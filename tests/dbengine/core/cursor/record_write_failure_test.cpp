// A record write that fails part-way (a write of the data or index file refused, once or from
// then on) leaves the table exactly as before the call: the same rows in the same slots, the same
// header counters, every index verifying with every record's keys, the cursor's current record
// unchanged, and on disk the same bytes, also where an exclusive table's small cache had
// flushed buffers in the middle of the write. An exclusive cursor's earlier, unflushed writes
// survive the rollback.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/records/record_handle.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "helper_process.h"
#include "write_test_table.h"

namespace dbe {
namespace record_write_failure_test {

using Bytes = std::vector<std::uint8_t>;
using write_test::TRow;
using write_test::TRows;

// kWalkDelete: the delete of row 50 by a cursor that stepped onto it, its record read put off
// (an exclusive cursor's step), so that the delete takes the keys from the stored record.
enum class Operation { kAppend, kModify, kDelete, kWalkDelete };

// Refuses the fail_at-th write (counted from arming) to files of the extension, and with
// persistent every later one too.
struct TWriteFault {
  std::string extension;
  int fail_at = 0;
  bool persistent = false;
  bool armed = false;
  int writes = 0;
  int refused = 0;
};

bool RefuseWrite(void* user_data, const std::string& file_name) {
  auto& fault = *static_cast<TWriteFault*>(user_data);
  if (!fault.armed || !file_name.ends_with(fault.extension)) return false;
  ++fault.writes;
  const bool refuse =
      fault.writes == fault.fail_at || (fault.persistent && fault.writes > fault.fail_at);
  if (refuse) ++fault.refused;
  return refuse;
}

// What "exactly as before" compares, besides the files' bytes.
struct TTableImage {
  TRows rows;
  std::map<std::string, std::int32_t> slots;  // by name
  std::int32_t record_count = 0;
  std::int32_t next_record = 0;
  std::int32_t first_free_record = 0;
  std::int32_t last_record_id = 0;
  std::int32_t first_free_page = 0;
  std::int32_t next_page = 0;
  std::int32_t primary_root = 0;
  std::int32_t rank_root = 0;
  friend bool operator==(const TTableImage&, const TTableImage&) = default;
};

Bytes FileBytesAfterHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << path;
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The header's change counter and time of the last update move with every header write.
  bytes.erase(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 512));
  return bytes;
}

class RecordWriteFailureTest : public DiskDirectoryTest {
 protected:
  // The table of 120 rows, two of them deleted again (the append then reuses a free slot,
  // whose pre-image is a deleted record), made once and copied for each case.
  RecordWriteFailureTest() {
    std::filesystem::create_directories(Folder("pristine"));
    TDataDirectory directory(session_, Folder("pristine") + "/", "pristine");
    write_test::CreateTable(directory);
    TDataCursor cursor(directory);
    cursor.Open(write_test::kTableName, false);
    for (int i = 0; i < 120; ++i) write_test::Append(cursor, Name(i), Row(i));
    write_test::Delete(cursor, Name(10));
    write_test::Delete(cursor, Name(20));
  }
  std::string Folder(const std::string& name) const { return dir_ / name; }
  std::unique_ptr<TDataDirectory> PopulatedDirectory(const std::string& name) {
    std::filesystem::copy(Folder("pristine"), Folder(name));
    return std::make_unique<TDataDirectory>(session_, Folder(name) + "/", name);
  }
  static TRows PopulatedRows() {
    TRows rows = RowsOf(0, 120);
    rows.erase(Name(10));
    rows.erase(Name(20));
    return rows;
  }

  static std::string Name(int i) { return "name " + std::to_string(1000 + i); }
  static TRow Row(int i) { return {i % 7, "text " + std::to_string(i) + std::string(i % 90, 'y')}; }
  static TRows RowsOf(int first, int end) {
    TRows rows;
    for (int i = first; i < end; ++i) rows[Name(i)] = Row(i);
    return rows;
  }

  // The write each case makes: a new row, row 50 renamed and changed, or row 50 deleted.
  static void Run(Operation operation, TDataCursor& cursor) {
    switch (operation) {
      case Operation::kAppend:
        write_test::Append(cursor, "new row", {3, "new text"});
        break;
      case Operation::kModify:
        write_test::Modify(cursor, Name(50), "moved row", {6, "moved text"});
        break;
      case Operation::kDelete:
        write_test::Delete(cursor, Name(50));
        break;
      case Operation::kWalkDelete: {
        if (!write_test::GoTo(cursor, Name(49))) throw std::runtime_error("no row 49");
        Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
        if (cursor.GetNextRecord(record) != 0) throw std::runtime_error("no row after 49");
        cursor.DeleteRecord({}, false);
        break;
      }
    }
  }
  // The rows once that write stands.
  static void Apply(Operation operation, TRows& rows) {
    switch (operation) {
      case Operation::kAppend:
        rows["new row"] = {3, "new text"};
        break;
      case Operation::kModify:
        rows.erase(Name(50));
        rows["moved row"] = {6, "moved text"};
        break;
      case Operation::kDelete:
      case Operation::kWalkDelete:
        rows.erase(Name(50));
        break;
    }
  }

  // Every index verifies, every record's key is found in each; rows read through the primary.
  TTableImage Image(TDataCursor& cursor) {
    TTableImage image;
    TIndexFile& index_file = cursor.Table()->IndexFile();
    const std::int32_t count = cursor.GetTableRecordCount();
    for (const std::int32_t index : {0, write_test::kByRank}) {
      cursor.SetIndexNumber(index);
      if (count > 0) {
        EXPECT_TRUE(cursor.VerifyIndexPage(index_file.GetRootPage(index), nullptr, count))
            << "index " << index;
      }
      Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
      Bytes key(static_cast<std::size_t>(cursor.GetKeySize()));
      std::int32_t seen = 0;
      while (cursor.GetNextRecord(record) == 0) {
        ++seen;
        cursor.BuildKey(record, key);
        EXPECT_TRUE(cursor.VerifyKeyEntry(key.data(), cursor.GetPhysicalRecordNumber()));
        if (index != 0) continue;
        const std::string name = write_test::NameOf(cursor, record);
        image.rows[name] = write_test::RowOf(cursor, record);
        image.slots[name] = cursor.GetPhysicalRecordNumber();
      }
      EXPECT_EQ(seen, count) << "index " << index;
    }
    const TDataHeader& data = cursor.Table()->DataFile().State().Header();
    image.record_count = data.RecordCount;
    image.next_record = data.NextRecord;
    image.first_free_record = data.FirstFreeRecord;
    image.last_record_id = data.LastRecordID;
    const TIndexHeader& index = index_file.Header();
    image.first_free_page = index.FirstFreePage;
    image.next_page = index.NextPage;
    image.primary_root = index.RootPages[0];
    image.rank_root = index.RootPages[write_test::kByRank];
    return image;
  }

  ~RecordWriteFailureTest() override { engine_.SetWriteFaultHook(nullptr, nullptr); }

  // Every byte of the slot as the data file's cache (or, once evicted, the disk) has it,
  // prefix included.
  static Bytes StoredRecord(TDataCursor& cursor, std::int32_t slot) {
    const TRecordHandle stored(cursor.Table()->DataFile(), slot, TRecordUse::kRead);
    const std::span<const std::uint8_t> bytes = stored.Bytes();
    return {bytes.begin(), bytes.end()};
  }

  static std::string FilePath(const TDataDirectory& directory, const std::string& extension) {
    return (std::filesystem::path(directory.GetPath()) / (write_test::kTableName + extension))
        .string();
  }
};

TEST_F(RecordWriteFailureTest, AFailedWriteLeavesTheTableExactlyAsBefore) {
  struct Case {
    const char* name;
    bool exclusive;  // with a cache of two record and three index buffers
    Operation operation;
    const char* extension;
    int fail_at;
    bool persistent;
    int appended_before;  // appends just before (an exclusive cursor's stay unflushed)
  } cases[] = {
      {"shared append, record write refused", false, Operation::kAppend, ".dat", 1, false, 0},
      {"shared append, data header refused", false, Operation::kAppend, ".dat", 2, false, 0},
      {"shared append, first index write refused", false, Operation::kAppend, ".idx", 1, false,
       0},
      {"shared append at the end, index write refused", false, Operation::kAppend, ".idx", 1,
       false, 2},
      {"shared append, index header refused", false, Operation::kAppend, ".idx", 3, false, 0},
      {"shared modify, index write refused", false, Operation::kModify, ".idx", 2, false, 0},
      {"shared delete, first index write refused", false, Operation::kDelete, ".idx", 1, false,
       0},
      {"shared delete, data header refused", false, Operation::kDelete, ".dat", 2, false, 0},
      {"shared delete, record write refused", false, Operation::kDelete, ".dat", 1, false, 0},
      {"shared append, index disk full", false, Operation::kAppend, ".idx", 1, true, 0},
      {"exclusive append, first mid-write flush refused", true, Operation::kAppend, ".idx", 1,
       false, 12},
      {"exclusive append, later mid-write flush refused", true, Operation::kAppend, ".idx", 3,
       false, 12},
      {"exclusive modify, mid-write flush refused", true, Operation::kModify, ".idx", 2, false,
       12},
      {"exclusive delete, mid-write flush refused", true, Operation::kDelete, ".idx", 2, false,
       12},
      {"exclusive walk's delete, first mid-write flush refused", true, Operation::kWalkDelete,
       ".idx", 1, false, 12},
      {"exclusive walk's delete, later mid-write flush refused", true, Operation::kWalkDelete,
       ".idx", 2, false, 12},
      {"exclusive append, index disk full", true, Operation::kAppend, ".idx", 2, true, 12},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.MaxDataBufferCount = engine_.MaxIndexBufferCount = 8192;
    const std::unique_ptr<TDataDirectory> directory =
        PopulatedDirectory("case" + std::to_string(++number));
    engine_.MaxDataBufferCount = c.exclusive ? 2 : 8192;
    engine_.MaxIndexBufferCount = c.exclusive ? 3 : 8192;
    TDataCursor cursor(*directory);
    cursor.Open(write_test::kTableName, c.exclusive);
    TRows expected = PopulatedRows();
    for (int i = 0; i < c.appended_before; ++i) {
      write_test::Append(cursor, Name(200 + i), Row(200 + i));
      expected[Name(200 + i)] = Row(200 + i);
    }
    const TTableImage before = Image(cursor);
    ASSERT_EQ(before.rows, expected);
    const Bytes data_before = FileBytesAfterHeader(FilePath(*directory, ".dat"));
    const Bytes index_before = FileBytesAfterHeader(FilePath(*directory, ".idx"));
    std::int32_t slot = 0;
    if (c.operation != Operation::kAppend) {
      ASSERT_TRUE(write_test::GoTo(cursor, Name(50)));
      slot = cursor.GetPhysicalRecordNumber();
    }
    const Bytes current_before = cursor.CurrentRecord();
    const Bytes stored_before = slot != 0 ? StoredRecord(cursor, slot) : Bytes{};

    TWriteFault fault{c.extension, c.fail_at, c.persistent, true};
    engine_.SetWriteFaultHook(&fault, RefuseWrite);
    const TErrorCode code = CodeOf([&] { Run(c.operation, cursor); });
    fault.armed = false;
    engine_.SetWriteFaultHook(nullptr, nullptr);
    EXPECT_EQ(code, LEDRA_WRITEERR);
    EXPECT_GE(fault.refused, 1);
    EXPECT_EQ(cursor.CurrentRecord(), current_before);
    cursor.CancelRecord();
    if (slot != 0) {
      EXPECT_EQ(StoredRecord(cursor, slot), stored_before);
    }
    EXPECT_EQ(Image(cursor), before);
    if (!c.exclusive && !c.persistent) {
      EXPECT_EQ(FileBytesAfterHeader(FilePath(*directory, ".dat")), data_before);
      EXPECT_EQ(FileBytesAfterHeader(FilePath(*directory, ".idx")), index_before);
    }

    // What the failed write left queued reaches the disk with the next flush; a new cursor
    // finds the same rows, and the table takes writes again.
    cursor.FlushBuffers(true, false, true, true, false);
    cursor.Close();
    TDataCursor reopened(*directory);
    reopened.Open(write_test::kTableName, false);
    EXPECT_EQ(Image(reopened).rows, expected);
    write_test::Append(reopened, "after", {1, "after text"});
    expected["after"] = {1, "after text"};
    EXPECT_EQ(Image(reopened).rows, expected);
  }
}

// A refused write of an exclusive cursor's small cache either fails the call, which then leaves
// the table as before, or, where it comes after the change stands (a read that finds the
// cursor's place again flushes to make room), fails nothing: what it could not write stays
// queued and reaches the disk with the next flush. Never an error with a change that stands.
// Every write of the call is refused in turn.
TEST_F(RecordWriteFailureTest, AnExclusiveWriteEitherFailsWholeOrStandsWithoutError) {
  struct Case {
    const char* name;
    Operation operation;
  } cases[] = {
      {"append", Operation::kAppend},
      {"modify", Operation::kModify},
      {"delete", Operation::kDelete},
      {"walk's delete", Operation::kWalkDelete},
  };
  constexpr int kWritesTried = 6;
  int number = 0;
  for (const Case& c : cases) {
    for (int fail_at = 1; fail_at <= kWritesTried; ++fail_at) {
      SCOPED_TRACE(std::string(c.name) + ", index write " + std::to_string(fail_at) + " refused");
      engine_.MaxDataBufferCount = engine_.MaxIndexBufferCount = 8192;
      const std::unique_ptr<TDataDirectory> directory =
          PopulatedDirectory("either" + std::to_string(++number));
      engine_.MaxDataBufferCount = 2;
      engine_.MaxIndexBufferCount = 3;
      TDataCursor cursor(*directory);
      cursor.Open(write_test::kTableName, true);
      TRows unchanged = PopulatedRows();
      for (int i = 0; i < 12; ++i) {
        write_test::Append(cursor, Name(200 + i), Row(200 + i));
        unchanged[Name(200 + i)] = Row(200 + i);
      }
      TRows changed = unchanged;
      Apply(c.operation, changed);
      const TTableImage before = Image(cursor);
      if (c.operation != Operation::kAppend) {
        ASSERT_TRUE(write_test::GoTo(cursor, Name(50)));
      }
      const Bytes current_before = cursor.CurrentRecord();

      TWriteFault fault{".idx", fail_at, false, true};
      engine_.SetWriteFaultHook(&fault, RefuseWrite);
      const TErrorCode code = CodeOf([&] { Run(c.operation, cursor); });
      fault.armed = false;
      engine_.SetWriteFaultHook(nullptr, nullptr);
      const TRows& expected = code == 0 ? changed : unchanged;
      if (code == 0) {
        EXPECT_EQ(Image(cursor).rows, changed);
      } else {
        EXPECT_EQ(code, LEDRA_WRITEERR);
        EXPECT_EQ(cursor.CurrentRecord(), current_before);
        cursor.CancelRecord();
        EXPECT_EQ(Image(cursor), before);
      }

      cursor.FlushBuffers(true, false, true, true, false);
      cursor.Close();
      TDataCursor reopened(*directory);
      reopened.Open(write_test::kTableName, false);
      EXPECT_EQ(Image(reopened).rows, expected);
    }
  }
}

// A real operating-system refusal: the helper process writes with its files limited in size
// (RLIMIT_FSIZE), so a write past the limit is cut short or refused (EFBIG).
TEST_F(RecordWriteFailureTest, AWriteCutShortByTheFileSizeLimitLeavesTheTableAsBefore) {
  struct Case {
    const char* name;
    const char* command;
    int appended_before;     // rows appended first: the free slots are used up
    std::int64_t over_data;  // the limit: the data file's size plus this
  } cases[] = {
      {"append at the end, its record cut short", "wappend new 3 new text", 2, 10},
      {"append into a free slot, index pages refused", "wappend new 3 new text", 0, 0},
      {"modify, index pages refused", "wmodify name_1050 moved 6 moved text", 0, 0},
      {"delete, index pages refused", "wdelete name_1050", 0, 0},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TDataDirectory> directory =
        PopulatedDirectory("limit" + std::to_string(++number));
    TRows expected = PopulatedRows();
    TTableImage before;
    {
      TDataCursor cursor(*directory);
      cursor.Open(write_test::kTableName, false);
      // A name without blanks for the helper's commands.
      write_test::Modify(cursor, Name(50), "name_1050", Row(50));
      expected.erase(Name(50));
      expected["name_1050"] = Row(50);
      for (int i = 0; i < c.appended_before; ++i) {
        write_test::Append(cursor, Name(200 + i), Row(200 + i));
        expected[Name(200 + i)] = Row(200 + i);
      }
      before = Image(cursor);
      ASSERT_EQ(before.rows, expected);
    }
    const Bytes data_before = FileBytesAfterHeader(FilePath(*directory, ".dat"));
    const Bytes index_before = FileBytesAfterHeader(FilePath(*directory, ".idx"));
    const auto limit =
        static_cast<std::int64_t>(std::filesystem::file_size(FilePath(*directory, ".dat"))) +
        c.over_data;

    testing_support::HelperProcess helper;
    ASSERT_EQ(helper.Ask("wdir " + directory->GetPath() + "/"), "ok");
    ASSERT_EQ(helper.Ask("wopen 0"), "ok");
    EXPECT_EQ(helper.Ask("fsize " + std::to_string(limit) + " " + c.command), "fail 9218");
    // The limit is lifted: what the rollback could not write back goes with the close.
    EXPECT_EQ(helper.Ask("wclose"), "ok");
    helper.Quit();

    EXPECT_EQ(FileBytesAfterHeader(FilePath(*directory, ".dat")), data_before);
    EXPECT_EQ(FileBytesAfterHeader(FilePath(*directory, ".idx")), index_before);
    TDataCursor cursor(*directory);
    cursor.Open(write_test::kTableName, false);
    EXPECT_EQ(Image(cursor), before);
  }
}

}  // namespace record_write_failure_test
}  // namespace dbe
