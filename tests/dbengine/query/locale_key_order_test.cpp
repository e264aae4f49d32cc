// An index file written before texts under a locale were compared without their accents holds
// its keys in an order the engine no longer reads: the open notices it by the header's mark and
// builds the indexes again, keeping every record.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "data_lost_script.h"
#include "dbengine/core/format/index_file_header.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/range_lock.h"
#include "query_fixture.h"
#include "support/file_bytes.h"

namespace dbe::testing {
namespace {

constexpr std::uint32_t kGermanTables = 0x0407;
constexpr std::streamoff kOlderDataLocaleAt = 189;
constexpr std::streamoff kOlderKeyOrderAt = 291;

class LocaleKeyOrderTest : public ::testing::Test {
 protected:
  LocaleKeyOrderTest() { db_.engine.Locales().LoadLocales(); }

  // A table in byte order (locale 0) with a unique index over name, its files then marked as
  // German ones written in the older order: the keys stand in byte order, which German does
  // not read them in, and two of them are the same German text. The more names follow.
  void MakeOlderGermanTable(const std::string& primary_key = "id",
                            const std::vector<std::string>& more_names = {}) {
    MakeGermanTableOfByteOrder(primary_key, {"B", "a", "z", "\xC4", "cafe", "caf\xE9"}, more_names);
  }

  // As above from the names given (B a z Ä cafe café by default).
  void MakeGermanTableOfByteOrder(const std::string& primary_key,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::string>& more_names = {}) {
    db_.Change("CREATE TABLE g (id INTEGER, name VARCHAR(10), PRIMARY KEY (" + primary_key + "))");
    db_.Change("CREATE UNIQUE INDEX ByName ON g (name)");
    std::vector<std::string> all = names;
    all.insert(all.end(), more_names.begin(), more_names.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
      db_.Change("INSERT INTO g (id, name) VALUES (" + std::to_string(i + 1) + ", '" + all[i] +
                 "')");
    }
    db_.statement.reset();  // the table closes with its last statement
    const std::uint32_t locale = kGermanTables;
    PutBytes("g.dat", kOlderDataLocaleAt, {static_cast<char>(locale & 0xFF),
                                      static_cast<char>(locale >> 8), 0, 0});
    PutBytes("g.idx", kOlderKeyOrderAt, {0});
  }

  // Puts the table's files back as they were.
  void RestoreFiles(const QueryDatabase::Files& files) {
    for (const auto& [name, bytes] : files) {
      testing_support::WriteFileBytes(db_.dir.str() + "/" + name,
                                      std::string(bytes.begin(), bytes.end()));
    }
  }

  void PutBytes(const std::string& file, std::streamoff at, const std::vector<char>& bytes) {
    std::fstream stream(db_.dir.str() + "/" + file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(stream.is_open()) << file;
    stream.seekp(at);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  char ByteOf(const std::string& file, std::streamoff at) {
    std::ifstream stream(db_.dir.str() + "/" + file, std::ios::binary);
    stream.seekg(at);
    char byte = 0;
    stream.get(byte);
    return byte;
  }

  // By the secondary index over name, or by another.
  std::vector<std::string> NamesByIndex(std::int32_t index = 1) {
    TDataCursor cursor(db_.directory);
    cursor.Open("g", false);
    EXPECT_EQ(cursor.GetLocaleID(), kGermanTables);
    cursor.SetIndexNumber(index);
    std::vector<std::string> names;
    for (const auto& row : ReadRows(cursor)) names.push_back(row[1].value_or("NULL"));
    cursor.Close();
    return names;
  }

  QueryDatabase db_;
};

TEST_F(LocaleKeyOrderTest, AnOpenRebuildsKeysOfTheOlderOrder) {
  MakeOlderGermanTable();
  const std::vector<std::string> german = {"a", "\xC4", "B", "cafe", "caf\xE9", "z"};
  EXPECT_EQ(NamesByIndex(), german);
  // The index could no longer tell cafe from caf\xE9: it keeps both records, no longer unique.
  TDataCursor cursor(db_.directory);
  cursor.Open("g", false);
  EXPECT_EQ(cursor.GetLocaleID(), kGermanTables);
  EXPECT_EQ(cursor.GetRecordCount(), 6);
  EXPECT_FALSE(cursor.IsIndexUnique(1));
  cursor.Close();
  EXPECT_EQ(ByteOf("g.idx", kOlderKeyOrderAt), static_cast<char>(kCurrentKeyOrder));
  EXPECT_EQ(db_.Select("SELECT id FROM g WHERE name = 'cafe' ORDER BY id"), (Rows{{"5"}, {"6"}}));
  ExpectIndexesHold(db_.directory, "g", 2, 6, [&](std::int32_t index) {
    return index == 0 ? std::vector<std::string>{"1", "2", "3", "4", "5", "6"}
                      : std::vector<std::string>{"2", "4", "1", "5", "6", "3"};
  });
}

// Verification reports such an index without changing it, and names the unique index whose
// records give equal keys now; a repair builds it again.
TEST_F(LocaleKeyOrderTest, VerifyReportsAndRepairRebuildsKeysOfTheOlderOrder) {
  MakeOlderGermanTable();
  for (const bool verify_only : {true, false}) {
    SCOPED_TRACE(verify_only ? "verify" : "repair");
    std::vector<std::string> lines;
    TDataCursor cursor(db_.directory);
    cursor.SetTableName("g");
    cursor.Exclusive = true;
    cursor.SetLogCallback(&lines, [](void* user_data, const std::string& line) {
      static_cast<std::vector<std::string>*>(user_data)->push_back(line);
    });
    EXPECT_FALSE(cursor.RepairTable(verify_only, false, false, true, false, false));
    EXPECT_EQ(ByteOf("g.idx", kOlderKeyOrderAt), verify_only ? 0 : char{kCurrentKeyOrder});
    const std::string finding = verify_only ? "Invalid index definition for index ByName"
                                            : "Invalid index definition for index ByName, error fixed";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), finding), 1);
  }
  EXPECT_EQ(NamesByIndex(), (std::vector<std::string>{"a", "\xC4", "B", "cafe", "caf\xE9", "z"}));
}

// A table that cannot be written is read in the current order all the same, its files left as
// they are: keys that hold in it (another writer's) serve as they are, others are built in
// memory for as long as the table stays open.
TEST_F(LocaleKeyOrderTest, AReadOnlyOpenReadsKeysMarkedAsOfTheOlderOrder) {
  struct Case {
    const char* name;
    bool keys_in_current_order;
  };
  const Case cases[] = {{"keys of the older order", false}, {"keys already in order", true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path folder = db_.dir.str();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::filesystem::remove(entry.path());
    }
    db_.directory.ReadOnly = false;
    MakeGermanTableOfByteOrder("id", {"B", "a", "z", "\xC4"});
    if (row.keys_in_current_order) {
      NamesByIndex();  // builds them in German order; the mark then says otherwise
      PutBytes("g.idx", kOlderKeyOrderAt, {0});
    }
    const QueryDatabase::Files before = db_.TableFiles("g");
    db_.directory.ReadOnly = true;
    EXPECT_EQ(NamesByIndex(), (std::vector<std::string>{"a", "\xC4", "B", "z"}));
    EXPECT_EQ(db_.Select("SELECT id FROM g WHERE name = 'b'"), (Rows{}));
    EXPECT_EQ(db_.Select("SELECT id FROM g WHERE name = 'B'"), (Rows{{"1"}}));
    db_.statement.reset();
    EXPECT_EQ(db_.TableFiles("g"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(before.size()));
    db_.directory.ReadOnly = false;
  }
}

// Keys of another writer of the format carry the mark too, in the current order already: a
// writable open keeps them, and the unique index stays unique.
TEST_F(LocaleKeyOrderTest, AWritableOpenKeepsKeysThatHoldInTheCurrentOrder) {
  MakeGermanTableOfByteOrder("id", {"B", "a", "z", "\xC4"});
  NamesByIndex();
  PutBytes("g.idx", kOlderKeyOrderAt, {0});
  const std::vector<char> pages_before = db_.TableFiles("g").at("g.idx");
  EXPECT_EQ(NamesByIndex(), (std::vector<std::string>{"a", "\xC4", "B", "z"}));
  const std::vector<char> pages_after = db_.TableFiles("g").at("g.idx");
  EXPECT_EQ(ByteOf("g.idx", kOlderKeyOrderAt), static_cast<char>(kCurrentKeyOrder));
  ASSERT_EQ(pages_after.size(), pages_before.size());
  EXPECT_TRUE(std::equal(pages_before.begin() + 25088, pages_before.end(),
                         pages_after.begin() + 25088));
}

// A unique index that takes equal keys after the rebuild is reported to the data-lost callback
// as a duplicate key of that index; the records all stay.
TEST_F(LocaleKeyOrderTest, AnOpenReportsAUniqueIndexThatTakesEqualKeys) {
  struct Case {
    const char* primary_key;
    std::vector<std::pair<std::int32_t, std::string>> reported;
  };
  const Case cases[] = {{"id", {{1, "ByName"}}}, {"name", {{1, "Primary"}, {1, "ByName"}}}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.primary_key);
    db_.Change("DROP TABLE IF EXISTS g");
    db_.statement.reset();
    MakeOlderGermanTable(row.primary_key);
    TDataLostScript lost;
    TDataCursor cursor(db_.directory);
    cursor.SetDataLostCallback(&lost, ScriptedDataLost);
    cursor.Open("g", false);
    EXPECT_EQ(lost.calls, row.reported);
    EXPECT_EQ(cursor.GetRecordCount(), 6);
    cursor.Close();
  }
}

// Where another open holds the index file (another process's user of the table), the new keys
// are written over it in place, so that the holder reads them too.
TEST_F(LocaleKeyOrderTest, ARebuildWritesOverAnIndexFileAnotherOpenHolds) {
  MakeOlderGermanTable();
  const os::FileDescriptor holder =
      os::OpenExistingFile(db_.dir.str() + "/g.idx", os::FileAccess::kRead);
  ASSERT_TRUE(holder.IsOpen());
  ASSERT_TRUE(os::TryShareLock(holder.Get(), os::RangeLockKind::kShared));
  EXPECT_EQ(NamesByIndex(), (std::vector<std::string>{"a", "\xC4", "B", "cafe", "caf\xE9", "z"}));
  char mark = 0;
  ASSERT_EQ(::pread(holder.Get(), &mark, 1, kOlderKeyOrderAt), 1);
  EXPECT_EQ(mark, static_cast<char>(kCurrentKeyOrder));
}

// A rebuild killed at any of its writes leaves a table that opens, with the old keys or the
// new, and reads in the current order.
TEST_F(LocaleKeyOrderTest, ARebuildKilledAtAnyWriteLeavesATableThatOpens) {
  std::vector<std::string> more;
  for (int i = 0; i < 400; ++i) more.push_back("n" + std::to_string(1000 + i));
  MakeOlderGermanTable("id", more);
  // A small cache: the rebuild writes pages while it runs, not only at its end.
  db_.engine.MaxIndexBufferSize = 3 * 4096;
  const QueryDatabase::Files older = db_.TableFiles("g");
  constexpr int kKilled = 3;
  constexpr int kFinished = 4;
  struct KillAt {
    int write = 0;
    int seen = 0;
  };
  const auto open = [](TDataDirectory& directory) {
    TDataCursor cursor(directory);
    cursor.Open("g", false);
    cursor.Close();
  };
  struct Rebuild {
    const char* name;
    void (*run)(TDataDirectory& directory);
    bool index_file_gone;  // its definitions with it: the names are read by the primary index
  };
  const Rebuild rebuilds[] = {
      {"at open", open, false},
      {"forced by a repair",
       [](TDataDirectory& directory) {
         TDataCursor cursor(directory);
         cursor.SetTableName("g");
         cursor.Exclusive = true;
         cursor.RepairTable(false, false, false, false, true, false);
       },
       false},
      {"of an index file made anew", open, true}};
  for (const Rebuild& rebuild : rebuilds) {
    const auto restore = [&] {
      RestoreFiles(older);
      if (rebuild.index_file_gone) std::filesystem::remove(db_.dir.str() + "/g.idx");
    };
    const std::int32_t read_by = rebuild.index_file_gone ? 0 : 1;
    restore();
    const std::vector<std::string> expected = NamesByIndex(read_by);
    ASSERT_EQ(expected.size(), more.size() + 6);
    bool finished = false;
    for (int write = 1; !finished && write < 2000; ++write) {
      SCOPED_TRACE(std::string(rebuild.name) + ", killed at write " + std::to_string(write));
      restore();
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        KillAt kill{write, 0};
        db_.engine.SetWriteFaultHook(&kill, [](void* user_data, const std::string&) {
          auto& at = *static_cast<KillAt*>(user_data);
          if (++at.seen == at.write) ::_exit(kKilled);
          return false;
        });
        try {
          rebuild.run(db_.directory);
        } catch (...) {
          ::_exit(1);
        }
        ::_exit(kFinished);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 1);
      finished = WEXITSTATUS(status) == kFinished;
      EXPECT_NO_THROW(EXPECT_EQ(NamesByIndex(read_by), expected));
      if (HasFailure()) return;
    }
    EXPECT_TRUE(finished);
  }
}

}  // namespace
}  // namespace dbe::testing
