// An index file written before texts under a locale were compared without their accents holds
// its keys in an order the engine no longer reads: the open notices it by the header's mark and
// builds the indexes again, keeping every record.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dbengine/core/format/index_file_header.h"
#include "query_fixture.h"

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
  // not read them in, and two of them are the same German text.
  void MakeOlderGermanTable() {
    db_.Change("CREATE TABLE g (id INTEGER, name VARCHAR(10), PRIMARY KEY (id))");
    db_.Change("CREATE UNIQUE INDEX ByName ON g (name)");
    const char* const names[] = {"B", "a", "z", "\xC4", "cafe", "caf\xE9"};  // B a z Ä cafe café
    for (int i = 0; i < 6; ++i) {
      db_.Change("INSERT INTO g (id, name) VALUES (" + std::to_string(i + 1) + ", '" + names[i] +
                 "')");
    }
    db_.statement.reset();  // the table closes with its last statement
    const std::uint32_t locale = kGermanTables;
    PutBytes("g.dat", kOlderDataLocaleAt, {static_cast<char>(locale & 0xFF),
                                      static_cast<char>(locale >> 8), 0, 0});
    PutBytes("g.idx", kOlderKeyOrderAt, {0});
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

  std::vector<std::string> NamesByIndex() {
    TDataCursor cursor(db_.directory);
    cursor.Open("g", false);
    cursor.SetIndexNumber(1);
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

// Verification reports such an index without changing it; a repair builds it again.
TEST_F(LocaleKeyOrderTest, VerifyReportsAndRepairRebuildsKeysOfTheOlderOrder) {
  MakeOlderGermanTable();
  for (const bool verify_only : {true, false}) {
    SCOPED_TRACE(verify_only ? "verify" : "repair");
    TDataCursor cursor(db_.directory);
    cursor.SetTableName("g");
    cursor.Exclusive = true;
    EXPECT_FALSE(cursor.RepairTable(verify_only, false, false, true, false, false));
    EXPECT_EQ(ByteOf("g.idx", kOlderKeyOrderAt), verify_only ? 0 : char{kCurrentKeyOrder});
  }
  EXPECT_EQ(NamesByIndex(), (std::vector<std::string>{"a", "\xC4", "B", "cafe", "caf\xE9", "z"}));
}

}  // namespace
}  // namespace dbe::testing
