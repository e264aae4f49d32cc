// The tally of a repair's losses from the engine's repair report: each record counted once by
// what happened to its values, the records the corrected count and the deletions say are gone,
// and the words the box and the log give them.
#include "clipstore/repair_losses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace clipstore {
namespace {

// Builds a report line in the form the engine gives a finding it has mended. The ending "error
// fixed" matters: the verification case below shows that the same finding without it is not
// counted.
std::string Line(const std::string& finding, int record) {
  return finding + " for physical record # " + std::to_string(record) +
         " (logical record ID of " + std::to_string(record) + "), error fixed";
}

// The four expected numbers are kept, removed, emptied and cut. A bad offset empties a record and
// a size mismatch cuts it. Emptied outweighs cut, so in "values dropped either way" record 4 has
// both findings and counts as emptied with record 3, and record 5 alone is cut.
TEST(RepairReportTallyTest, EachRecordCountsOnceByWhatItsValuesLost) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::int32_t records_after;
    std::int32_t removed_emptied;
    RepairLosses expected;
  } cases[] = {
      {"nothing lost", {"Invalid indexes fixed"}, 20, 0, {20, 0, 0, 0}},
      {"a value cut, found twice",
       {Line("Invalid block size in BLOB file", 15), Line("BLOB size mismatch in BLOB file", 15),
        Line("BLOB size mismatch in BLOB file", 15)},
       20, 0, {20, 0, 0, 1}},
      {"values dropped either way",
       {Line("Invalid BLOB offset in BLOB file", 3),
        "Invalid BLOB offset into BLOB file for physical record # 4(logical record ID of 4), "
        "error fixed",
        Line("BLOB size mismatch in BLOB file", 4), Line("BLOB size mismatch in BLOB file", 5)},
       20, 0, {20, 0, 2, 1}},
      {"records gone from the data file", {"Invalid total record count of 20, error fixed"}, 2, 0,
       {2, 18, 0, 0}},
      {"a count that was too low loses nothing",
       {"Invalid total record count of 2, error fixed"}, 3, 0, {3, 0, 0, 0}},
      {"emptied records then deleted",
       {Line("Invalid BLOB offset in BLOB file", 3), Line("Invalid BLOB offset in BLOB file", 4),
        "Error rebuilding index keys for physical record # 6 (logical record ID of 6), error "
        "fixed but physical record deleted"},
       17, 2, {17, 3, 0, 0}},
      // Verification lines find damage; they mend nothing.
      {"verification lines",
       {"BLOB size mismatch in BLOB file for physical record # 1 (logical record ID of 1)",
        "Invalid total record count of 20"},
       20, 0, {20, 0, 0, 0}},
  };
  // Removed records come from two sources. A corrected total of 20 with 2 records left means 18
  // are gone, while a total of 2 with 3 left gives 0 and not a negative number. In the deletion
  // case, record 6 was deleted by the engine and the two emptied records afterwards, so 3 are
  // removed and 2 - 2 = 0 remain emptied.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    RepairReportTally tally;
    // The whole report is taken in before the losses are asked for, since a later line can change
    // how an earlier record counts.
    for (const std::string& line : row.lines) tally.Take(line);
    const RepairLosses losses = tally.Losses(row.records_after, row.removed_emptied);
    EXPECT_EQ(losses.kept, row.expected.kept);
    EXPECT_EQ(losses.removed, row.expected.removed);
    EXPECT_EQ(losses.emptied, row.expected.emptied);
    EXPECT_EQ(losses.cut, row.expected.cut);
  }
}

// The text for the box leaves out losses of zero and uses the singular for 1, as in "1 clip cut
// short". The log line names all four numbers, zeros included.
TEST(RepairReportTallyTest, TheWordsNameEachLossInNumbers) {
  EXPECT_EQ(RepairLossesText("Clip Table", "clip", {2, 18, 0, 0}),
            "Clip Table: 18 clips removed; 2 clips kept.");
  EXPECT_EQ(RepairLossesText("Clip Table", "clip", {20, 0, 8, 1}),
            "Clip Table: 8 clips emptied (a text or data part lost whole), 1 clip cut short (a "
            "text or data part kept up to the damage); 20 clips kept.");
  EXPECT_EQ(RepairLogLine("Group Table", "group", {1, 0, 0, 0}),
            "Repair of the Group Table: 1 group kept, 0 removed, 0 emptied, 0 cut short.");
}

}  // namespace
}  // namespace clipstore
