// A writer killed with SIGKILL at a random moment: a helper process appends and modifies rows
// in transactions and reports each commit on its output; the test kills it after a few
// commits and a delay drawn from a fixed seed. Verify then checks the table and, where it finds
// damage, repair mends it, after which it verifies clean; every row that a reported commit
// stored, and that the interrupted transaction did not touch, is in its slot as committed and
// is reached through every index. There is no journal: the interrupted commit's own rows, and
// indexes it had written in part, are the repair's business.
#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "helper_process.h"
#include "write_test_table.h"

namespace dbe {
namespace {

using write_test::TRows;

constexpr std::uint32_t kRuns = 20;

// The number of a "committed <n>" line; 0 for anything else (an empty line: the helper is gone).
std::int32_t CommittedNumber(const std::string& line) {
  constexpr std::string_view kPrefix = "committed ";
  if (!line.starts_with(kPrefix)) return 0;
  return std::stoi(line.substr(kPrefix.size()));
}

void SleepMicroseconds(std::uint32_t microseconds) {
  const timespec delay{0, static_cast<long>(microseconds) * 1000};
  ::nanosleep(&delay, nullptr);
}

class RecordCrashTest : public DiskDirectoryTest {
 protected:
  // Runs the helper's writes of the seed and kills it; the number of the last commit reported.
  std::int32_t WriteAndKill(testing_support::HelperProcess& helper, const std::string& folder,
                            std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::int32_t commits_first = 1 + static_cast<std::int32_t>(random() % 4);
    const std::uint32_t delay_us = random() % 3000;
    EXPECT_EQ(helper.Ask("wdir " + folder + "/"), "ok");
    EXPECT_EQ(helper.Ask("wopen 0"), "ok");
    helper.Send("wcrash " + std::to_string(seed));
    std::int32_t committed = 0;
    while (committed < commits_first) {
      const std::int32_t number = CommittedNumber(helper.Receive());
      if (number == 0) {
        ADD_FAILURE() << "the writer stopped before its commit " << commits_first;
        return committed;
      }
      committed = number;
    }
    SleepMicroseconds(delay_us);
    helper.Kill();
    // Commits it reported before the kill are still to be read.
    for (std::int32_t number = CommittedNumber(helper.Receive()); number != 0;
         number = CommittedNumber(helper.Receive())) {
      committed = number;
    }
    return committed;
  }

  // One verify or repair run of the table; the lines between its start and end lines.
  static std::vector<std::string> RunRepair(TDataDirectory& directory, bool verify_only,
                                            bool& result) {
    std::vector<std::string> lines;
    TDataCursor cursor(directory);
    cursor.SetTableName(write_test::kTableName);
    cursor.Exclusive = true;
    cursor.SetLogCallback(&lines, [](void* data, const std::string& line) {
      static_cast<std::vector<std::string>*>(data)->push_back(line);
    });
    result = cursor.RepairTable(verify_only, false, true, true, false, false);
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) return lines;
    return {lines.begin() + 1, lines.end() - 1};
  }

  // Every run ends with a verify and, where it reports damage, a repair; after which a second
  // verify finds nothing. True when the repair was needed.
  static bool VerifyAndRepair(TDataDirectory& directory) {
    bool sound = false;
    RunRepair(directory, true, sound);
    if (sound) return false;
    bool mended = false;
    RunRepair(directory, false, mended);
    bool clean = false;
    const std::vector<std::string> lines = RunRepair(directory, true, clean);
    EXPECT_TRUE(clean);
    EXPECT_TRUE(lines.empty()) << lines.front();
    return true;
  }

  // The rows in the order of an index, read through it.
  static TRows RowsAlongIndex(TDataCursor& cursor, std::int32_t index_number) {
    TRows rows;
    cursor.SetIndexNumber(index_number);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    std::int32_t read = 0;
    while (cursor.GetNextRecord(record) == 0) {
      rows[write_test::NameOf(cursor, record)] = write_test::RowOf(cursor, record);
      ++read;
    }
    EXPECT_EQ(read, static_cast<std::int32_t>(rows.size())) << "index " << index_number;
    return rows;
  }

  // The rows in the slots; each index leads to exactly these.
  static TRows CheckedRows(TDataCursor& cursor) {
    const TRows in_slots = RowsInSlots(cursor);
    EXPECT_EQ(cursor.GetTableRecordCount(), static_cast<std::int32_t>(in_slots.size()));
    for (const std::int32_t index : {0, write_test::kByRank}) {
      EXPECT_EQ(RowsAlongIndex(cursor, index), in_slots) << "index " << index;
    }
    return in_slots;
  }

  // The active rows as their slots hold them, without the indexes.
  static TRows RowsInSlots(TDataCursor& cursor) {
    TRows rows;
    TDataFile& data_file = cursor.Table()->DataFile();
    for (std::int32_t slot = 1; slot <= data_file.GetLastBufferNumber(); ++slot) {
      const TRecordHandle record(data_file, slot);
      if (record->GetRecordStatus() != kRecordActive) continue;
      const std::vector<std::uint8_t> bytes(record.Bytes().begin(), record.Bytes().end());
      rows[write_test::NameOf(cursor, bytes)] = write_test::RowOf(cursor, bytes);
    }
    return rows;
  }
};

TEST_F(RecordCrashTest, RowsCommittedBeforeAKillSurviveIt) {
  // The writers start together: their start-up is most of the time a run takes.
  std::vector<std::unique_ptr<testing_support::HelperProcess>> writers;
  for (std::uint32_t seed = 1; seed <= kRuns; ++seed) {
    writers.push_back(std::make_unique<testing_support::HelperProcess>());
  }
  std::int32_t commits_seen = 0;
  std::int32_t rows_checked = 0;
  int repairs = 0;
  for (std::uint32_t seed = 1; seed <= kRuns; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string folder = dir_ / ("run" + std::to_string(seed));
    std::filesystem::create_directories(folder);
    {
      TDataDirectory creator(session_, folder + "/", "creator" + std::to_string(seed));
      write_test::CreateTable(creator);
    }
    const std::int32_t committed = WriteAndKill(*writers[seed - 1], folder, seed);
    commits_seen += committed;

    TRows expected;
    for (std::int32_t number = 1; number <= committed; ++number) {
      write_test::ApplyPlan(write_test::PlanTransaction(seed, number, expected), expected);
    }
    for (const auto& write : write_test::PlanTransaction(seed, committed + 1, expected)) {
      expected.erase(write.Name);
    }

    TDataDirectory directory(session_, folder + "/", "check" + std::to_string(seed));
    bool repaired = false;
    ASSERT_NO_THROW(repaired = VerifyAndRepair(directory));
    repairs += repaired ? 1 : 0;
    TDataCursor cursor(directory);
    ASSERT_NO_THROW(cursor.Open(write_test::kTableName, false));
    const TRows stored = CheckedRows(cursor);
    for (const auto& [name, row] : expected) {
      const auto found = stored.find(name);
      if (found == stored.end()) {
        ADD_FAILURE() << "row " << name << " of a reported commit is missing";
      } else {
        EXPECT_EQ(found->second, row) << name;
      }
    }
    rows_checked += static_cast<std::int32_t>(expected.size());
  }
  // The kills did not all come before the first commit.
  EXPECT_GE(commits_seen, static_cast<std::int32_t>(kRuns));
  EXPECT_GT(rows_checked, 0);
  RecordProperty("repairs", repairs);
}

// The window the crash test may hit: a kill after a commit grew the data file (the slots still
// zeros, the last one whole only in part) and before it wrote the data header. The open refuses
// the table; verify reports it and repair frees the slots that were never written, so the table
// verifies clean and holds only the committed row, along every index.
TEST_F(RecordCrashTest, ACommitCutOffBeforeItsDataHeaderIsMendedByTheRepair) {
  write_test::CreateTable(directory_);
  {
    TDataCursor cursor(directory_);
    cursor.Open(write_test::kTableName, false);
    write_test::Append(cursor, "kept", {1, "kept text"});
  }
  {
    const std::string path = PathOf(std::string(write_test::kTableName) + ".dat");
    const auto size = std::filesystem::file_size(path);
    TDataCursor cursor(directory_);
    cursor.Open(write_test::kTableName, false);
    const auto record_size = static_cast<std::uintmax_t>(cursor.GetRecordSize());
    cursor.Close();
    std::filesystem::resize_file(path, size + 2 * record_size + record_size / 2);
  }
  TDataDirectory directory(session_, dir_.str() + "/", "after the kill");
  {
    TDataCursor cursor(directory);
    EXPECT_EQ(CodeOf([&] { cursor.Open(write_test::kTableName, false); }), LEDRA_HEADERCORRUPT);
  }
  EXPECT_TRUE(VerifyAndRepair(directory));
  TDataCursor cursor(directory);
  cursor.Open(write_test::kTableName, false);
  const TRows rows = CheckedRows(cursor);
  EXPECT_EQ(rows, (TRows{{"kept", write_test::TRow{1, "kept text"}}}));
}

}  // namespace
}  // namespace dbe
