// A writer killed with SIGKILL at a random moment: a helper process appends and modifies rows
// in transactions and reports each commit on its output; the test kills it after a few
// commits and a delay drawn from a fixed seed. The table then opens, and every row that a
// reported commit stored, and that the interrupted transaction did not touch, is in its slot
// as committed. There is no journal: the interrupted commit's own rows, and indexes it had
// written in part, are the repair's business.
#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/record_handle.h"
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

  // A kill between a commit's growth of the data file and its header write leaves more slots
  // than the header counts, which the open refuses as header damage: the header repair mends
  // the count. True when the repair was needed.
  bool OpenOrRepair(TDataDirectory& directory, TDataCursor& cursor) {
    if (CodeOf([&] { cursor.Open(write_test::kTableName, false); }) != LEDRA_HEADERCORRUPT) {
      return false;
    }
    TDataCursor repairer(directory);
    repairer.OpeningForRepair = true;
    repairer.Open(write_test::kTableName, true);
    repairer.Table()->RepairHeaders(false, [](const std::string&) {});
    repairer.Close();
    cursor.Open(write_test::kTableName, false);
    return true;
  }

  // The active rows as their slots hold them, without the indexes.
  static TRows RowsInSlots(TDataCursor& cursor) {
    TRows rows;
    TDataFile& data_file = cursor.Table()->DataFile();
    for (std::int32_t slot = 1; slot <= data_file.GetLastBufferNumber(); ++slot) {
      const TRecordHandle record(data_file, slot);
      if (record->Status() != kRecordActive) continue;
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
  int header_repairs = 0;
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
    TDataCursor cursor(directory);
    bool repaired = false;
    ASSERT_NO_THROW(repaired = OpenOrRepair(directory, cursor));
    header_repairs += repaired ? 1 : 0;
    const TRows stored = RowsInSlots(cursor);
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
  RecordProperty("header_repairs", header_repairs);
}

// The window the crash test may hit: a kill after a commit wrote its record slots (the last
// one in part) and before it wrote the data header. The open refuses the table; after the
// header repair it opens with the committed rows.
TEST_F(RecordCrashTest, ACommitCutOffBeforeItsDataHeaderOpensAfterTheHeaderRepair) {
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
    std::filesystem::resize_file(path, size + record_size + record_size / 2);
  }
  TDataDirectory directory(session_, dir_.str() + "/", "after the kill");
  TDataCursor cursor(directory);
  EXPECT_TRUE(OpenOrRepair(directory, cursor));
  const TRows rows = RowsInSlots(cursor);
  EXPECT_EQ(rows.at("kept"), (write_test::TRow{1, "kept text"}));
}

}  // namespace
}  // namespace dbe
