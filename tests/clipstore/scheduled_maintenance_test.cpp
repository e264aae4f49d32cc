// The maintenance pass: which steps run for their option boxes, intervals, force and skip
// flags, the times they stamp, and what the default options file away.
#include <gtest/gtest.h>

#include <filesystem>

#include "clip_store_fixture.h"

namespace clipstore {
namespace {

namespace fs = std::filesystem;
using Step = ClipStoreHost::MaintenanceStep;

// The tests compare these texts whole with the status lines, so they have to match the pass's
// wording to the character.
constexpr char kPurge[] = "Performing RecycleBin Maintenance..";
constexpr char kOldToRecycle[] = "Performing Clipboard Group Maintenance (moving old->recycle)..";
constexpr char kNewToOld[] = "Performing Clipboard Group Maintenance (moving new->old)..";
// The backup also reports its own steps, as this text followed by a space and more. PassStatus
// tells them apart by that space.
constexpr char kBackup[] = "Performing Backup Maintenance..";

// The host stands in for the options dialog and the saved times: checks and numbers are what the
// pass reads, last_run holds the time of each step, and status collects its messages. The tests
// judge which steps ran by those messages.
class ScheduledMaintenanceTest : public ClipStoreTest {
 protected:
  ScheduledMaintenanceTest() {
    fs::create_directories(config_dir_ + "Backups");
    // The options dialog's defaults.
    host_.checks = {{"CheckBoxRecycleDays", false},   {"CheckBoxMoveOldRecyle", true},
                    {"CheckBoxMoveOldDays", true},    {"CheckBoxBackupEveryXDays", true},
                    {"CheckBoxKeepXBackups", true}};
    // The units differ: the move from new to old counts in hours, so 120 is five days, while the
    // other ages and the backup interval count in days.
    host_.numbers = {{"acNumberEditRecycleDays", 365},       {"acNumberEditMoveOldToRecycleDays", 90},
                     {"acNumberEditMoveOldHours", 120},      {"acNumberEditBackupDays", 5},
                     {"acNumberEditKeepXBackups", 5}};
  }
  // The pass's own status lines, in order: without the backup's steps and the engine's lines.
  std::vector<std::string> PassStatus() const {
    std::vector<std::string> lines;
    for (const std::string& line : host_.status) {
      if (line.starts_with("Performing") || line.starts_with("Completed")) lines.push_back(line);
    }
    // The backup's opening line equals kBackup with nothing after it, so it survives this filter
    // and still marks that the backup ran.
    std::erase_if(lines, [](const std::string& line) {
      return line.starts_with(std::string(kBackup) + " ");
    });
    return lines;
  }
  // The "Performing" lines of the pass, in order.
  std::vector<std::string> StepsRun() const {
    std::vector<std::string> steps = PassStatus();
    std::erase_if(steps, [](const std::string& line) { return !line.starts_with("Performing"); });
    return steps;
  }
};

// The purge and the move from old to recycle fall due after a day, the move from new to old after
// an hour, and the backup after its own number of days. Force overrides the intervals but not an
// unticked box, and the skip flag keeps the backup out even when forced.
TEST_F(ScheduledMaintenanceTest, EachStepRunsWhenTickedAndDueOrForced) {
  struct Case {
    const char* name;
    // The order matches the indexes of last_run, which the loop below fills one for one.
    double ago[4];  // days since the purge, old->recycle, new->old and backup last ran
    std::map<std::string, bool> checks{};
    std::int64_t backup_days = 5;
    bool skip_backup = false;
    bool force = false;
    std::vector<std::string> steps;
  };
  // The hour is tested closely from both sides: 0.04 days is 57.6 minutes and not yet due, 0.042
  // days is about 60.5 minutes and due.
  const Case cases[] = {
      {"all due with the defaults", {2, 2, 2, 5}, {}, 5, false, false,
       {kOldToRecycle, kNewToOld, kBackup}},
      {"purge ticked and due", {1, 0, 0, 0}, {{"CheckBoxRecycleDays", true}}, 5, false, false,
       {kPurge}},
      {"half a day: only the hourly step", {0.5, 0.5, 0.5, 0.5}, {}, 5, false, false,
       {kNewToOld}},
      {"just under an hour: nothing", {0.5, 0.5, 0.04, 0.5}, {}, 5, false, false, {}},
      {"just over an hour", {0, 0, 0.042, 0}, {}, 5, false, false, {kNewToOld}},
      {"backup a moment short of its days", {0, 0, 0, 4.99}, {}, 5, false, false, {}},
      {"backup days 0: every pass", {0, 0, 0, 0}, {}, 0, false, false, {kBackup}},
      {"backup box unticked", {0, 0, 0, 9}, {{"CheckBoxBackupEveryXDays", false}}, 5, false,
       false, {}},
      {"skip backup", {0, 0, 0, 9}, {}, 5, true, false, {}},
      {"forced: every ticked step and the backup", {0, 0, 0, 0}, {}, 5, false, true,
       {kOldToRecycle, kNewToOld, kBackup}},
      {"forced at start-up: no backup", {0, 0, 0, 0}, {}, 5, true, true,
       {kOldToRecycle, kNewToOld}},
      {"forced but unticked", {0, 0, 0, 0},
       {{"CheckBoxMoveOldRecyle", false}, {"CheckBoxMoveOldDays", false}}, 5, true, true, {}},
  };
  Start();
  const auto defaults = host_.checks;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    host_.status.clear();
    // The boxes go back to the defaults before a case applies its own changes, so one case cannot
    // affect the next. The backup days are set anew for the same reason.
    host_.checks = defaults;
    for (const auto& [name, on] : row.checks) host_.checks[name] = on;
    host_.numbers["acNumberEditBackupDays"] = row.backup_days;
    // Set back from the current time in each case, because the previous pass has stamped the steps
    // it ran.
    for (int i = 0; i < 4; ++i) host_.last_run[i] = host_.now - row.ago[i];
    Store().DoScheduledMaintenance(row.skip_backup, row.force);
    EXPECT_EQ(StepsRun(), row.steps);
  }
}

// With the saved times at 0 every interval has long passed, so a step that keeps its 0 was held
// back by its box. The steps that ran carry the host's time, 46000.25.
TEST_F(ScheduledMaintenanceTest, AStepStampsItsTimeAndTheBackupItsOwn) {
  Start();
  for (auto& time : host_.last_run) time = classlib::TDateTime(0);
  host_.now = classlib::TDateTime(46000.25);
  Store().DoScheduledMaintenance(false, false);
  EXPECT_EQ(host_.last_run[static_cast<int>(Step::kRecyclePurge)], 0.0);  // box unticked
  EXPECT_EQ(host_.last_run[static_cast<int>(Step::kOldToRecycle)], 46000.25);
  EXPECT_EQ(host_.last_run[static_cast<int>(Step::kNewToOld)], 46000.25);
  // A saved time of 0: the first pass backs up.
  EXPECT_EQ(host_.last_run[static_cast<int>(Step::kBackup)], 46000.25);
  // A default-made directory iterator is the end marker, so the distance is the number of entries:
  // one backup was written.
  EXPECT_EQ(std::distance(fs::directory_iterator(config_dir_ + "Backups"),
                          fs::directory_iterator()),
            1);
  // The order of the steps is part of the check: old to recycle, then new to old, then the backup,
  // each completed before the next begins.
  EXPECT_EQ(PassStatus(),
            (std::vector<std::string>{
                kOldToRecycle, "Completed Clipboard Group Maintenance (moved old->recycle).",
                kNewToOld, "Completed Clipboard Group Maintenance (moved new->old).", kBackup,
                "Completed Backup Maintenance."}));
}

// The clips lie just on either side of the limits: 119 and 121 hours around 120, and 89 and 91
// days around 90. Group 3 is cleared out before it receives clips from group 4, so a clip moves on
// by one group at most in a pass.
TEST_F(ScheduledMaintenanceTest, TheDefaultPassFilesClipsByAge) {
  Start();
  host_.now = classlib::TDateTime(46000);
  const double hour = 1.0 / 24;
  AddClip({.title = "new, fresh", .parent = 4, .modified = 46000 - 119 * hour});
  AddClip({.title = "new, aged", .parent = 4, .modified = 46000 - 121 * hour});
  AddClip({.title = "old, fresh", .parent = 3, .modified = 46000 - 89});
  AddClip({.title = "old, aged", .parent = 3, .modified = 46000 - 91});
  // Thirty days back makes the steps due by their intervals, leaving the boxes to decide.
  for (auto& time : host_.last_run) time = host_.now - 30;
  Store().DoScheduledMaintenance(false, false);
  EXPECT_EQ(ClipTitlesIn(4), (std::vector<std::string>{"new, fresh"}));
  // The clip aged into "Old" stays there this pass.
  EXPECT_EQ(ClipTitlesIn(3), (std::vector<std::string>{"new, aged", "old, fresh"}));
  EXPECT_EQ(ClipTitlesIn(8), (std::vector<std::string>{"old, aged"}));
}

}  // namespace
}  // namespace clipstore
