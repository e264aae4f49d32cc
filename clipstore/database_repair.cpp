// Verifying both tables of the clip database, repairing the damaged ones on the user's word,
// optimising them, and the optimisation date the start-up reads.
#include "platform/os/clock.h"

#include "clipstore/clip_schema.h"
#include "clipstore/clip_store.h"
#include "clipstore/repair_losses.h"
#include "clipstore/table_file_extensions.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "dbengine/components/progress_events.h"
#include "platform/classlib/exception.h"
#include "platform/os/files.h"

namespace clipstore {
namespace {

using Icon = ClipStoreHost::BoxIcon;

constexpr char kCaption[] = "Quillvane";

// Closes both tables for a table-level operation and opens them again when it ends, also when
// it ends by an exception: the capture and the views need them open.
class TablesClosedFor {
 public:
  explicit TablesClosedFor(ClipStore& store) : store_(store) {
    store_.TableClips.SetActive(false);
    store_.TableGroups.SetActive(false);
  }
  ~TablesClosedFor() {
    if (!pending_) return;
    try {
      Reopen();
    } catch (const std::exception& error) {
      // Destructors never throw; the store's error report says why the tables stay closed.
      store_.Host().ShowStatusMessageError(
          std::string("The database tables could not be opened again: ") + error.what(), true);
    }
  }
  TablesClosedFor(const TablesClosedFor&) = delete;
  TablesClosedFor& operator=(const TablesClosedFor&) = delete;

  // Tried once: a failure is the caller's to report, not the destructor's to repeat. Each
  // table is tried, so that one that opens serves while the other does not; the first failure
  // is passed on.
  void Reopen() {
    pending_ = false;
    std::exception_ptr failure;
    for (dbc::TLEDRATable* table : {&store_.TableClips, &store_.TableGroups}) {
      try {
        table->SetActive(true);
      } catch (const std::exception&) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  ClipStore& store_;
  bool pending_ = true;
};

std::string DamagedPart(bool groups_sound, bool clips_sound) {
  if (!groups_sound && !clips_sound) return "Group Table and Clip Table";
  return groups_sound ? "Clip Table" : "Group Table";
}

// Feeds the table's repair report to the tally while it lives.
class RepairReportCollector {
 public:
  RepairReportCollector(dbc::TLEDRATable& table, RepairReportTally& tally)
      : table_(table), saved_(std::move(table.OnRepairLog)) {
    table_.OnRepairLog = [&tally](classlib::TComponent&, const std::string& line) {
      tally.Take(line);
    };
  }
  ~RepairReportCollector() { table_.OnRepairLog = std::move(saved_); }
  RepairReportCollector(const RepairReportCollector&) = delete;
  RepairReportCollector& operator=(const RepairReportCollector&) = delete;

 private:
  dbc::TLEDRATable& table_;
  dbc::TLogEvent saved_;
};

}  // namespace

void ClipStore::StampLastOptimizationDate() {
  host_.SetOptionNumber("acNumberEditLastOptimizationDate",
                        os::UnixSecondsNow());
}

RepairLosses ClipStore::RepairOneTable(dbc::TLEDRATable& table, bool force_index_rebuild) {
  RepairReportTally tally;
  {
    const RepairReportCollector collect(table, tally);
    table.RepairTable(force_index_rebuild);
  }
  table.UpgradeTable();
  table.OptimizeTable("", false);
  const bool clips = &table == &TableClips;
  const std::int32_t emptied_removed = clips ? RemoveEmptiedClips() : 0;
  const RepairLosses losses = tally.Losses(CountRecords(table), emptied_removed);
  host_.WriteLogLine(
      RepairLogLine(clips ? "Clip Table" : "Group Table", clips ? "clip" : "group", losses));
  return losses;
}

std::int32_t ClipStore::CountRecords(dbc::TLEDRATable& table) {
  LEDRAQueryClipHelper.Close();
  LEDRAQueryClipHelper.SQL().SetText("SELECT COUNT(*) AS Records FROM " + table.TableName());
  LEDRAQueryClipHelper.ExecSQL();
  const std::int32_t records = LEDRAQueryClipHelper.Active() && !LEDRAQueryClipHelper.IsEmpty()
                                   ? LEDRAQueryClipHelper.FieldByName("Records").AsInteger()
                                   : 0;
  LEDRAQueryClipHelper.Close();
  return records;
}

void ClipStore::OptimizeTables() {
  try {
    TablesClosedFor closed(*this);
    for (dbc::TLEDRATable* table : {&TableClips, &TableGroups}) {
      table->VerifyTable();
      table->RepairTable(false);
      table->OptimizeTable("", false);
    }
    closed.Reopen();
  } catch (const std::exception& error) {
    host_.ShowStatusMessageError(std::string("Error optimizing the database: ") + error.what(),
                                 true);
  }
}

std::int32_t ClipStore::RemoveEmptiedClips() {
  // Every clip has a title, a text or a blob: a record without any is one the damage emptied.
  LEDRAQueryClipHelper.Close();
  LEDRAQueryClipHelper.SQL().SetText("DELETE FROM " + TableClips.TableName() +
                                     " WHERE Title IS NULL AND ClipText IS NULL AND ClipBlob "
                                     "IS NULL AND FileList IS NULL");
  LEDRAQueryClipHelper.ExecSQL();
  const std::int32_t removed = LEDRAQueryClipHelper.RowsAffected();
  LEDRAQueryClipHelper.Close();
  return removed;
}

ClipStore::TableSoundness ClipStore::VerifyTables() {
  // A table whose files the engine cannot read says no more than a failed check.
  const auto verify = [](dbc::TLEDRATable& table) {
    try {
      return table.VerifyTable();
    } catch (const std::exception&) {
      return false;
    }
  };
  TableSoundness sound;
  sound.groups = verify(TableGroups);
  sound.clips = verify(TableClips);
  damage_found_ = !sound.Both();
  return sound;
}

bool ClipStore::OfferRepair(TableSoundness sound) {
  const std::string report =
      "Integrity problems found in QVN database (" + DamagedPart(sound.groups, sound.clips) +
      ").";
  host_.ShowInformationMessage(kCaption, report);
  if (!host_.AskYesNo(report +
                          "\r\n\r\nThe database is in need of repair.\r\n\r\nBack up data and "
                          "then repair it (RECOMMENDED)?",
                      "Quillvane Database Needs Repair", Icon::kQuestion)) {
    return false;
  }
  // The backup keeps the damaged data beside the good backups, which it must not rotate away;
  // a failed one has shown its own box and the repair goes on.
  const bool backed_up = BackupBeforeRepair();
  // What each repair took, in the closing box's words.
  std::vector<std::string> losses;
  try {
    if (!sound.groups) {
      const RepairLosses groups = RepairOneTable(TableGroups);
      if (groups.Any()) losses.push_back(RepairLossesText("Group Table", "group", groups));
    }
    if (!sound.clips) {
      const RepairLosses clips = RepairOneTable(TableClips);
      if (clips.Any()) losses.push_back(RepairLossesText("Clip Table", "clip", clips));
    }
  } catch (const std::exception& error) {
    // The check below tells what is left to mend; the log keeps why.
    host_.WriteLogLine(std::string("Repair of the database stopped: ") + error.what());
  }
  // The repairs' own results say only whether something was mended.
  const TableSoundness after = VerifyTables();
  if (!after.Both()) return MakeUnmendedTablesAnew(after);
  const std::string done = "QVN database table(s) repaired and optimized.";
  host_.ShowInformationMessage(kCaption, done);
  if (!losses.empty()) ShowRepairLosses(done, losses, backed_up);
  return true;
}

void ClipStore::ShowRepairLosses(const std::string& done, const std::vector<std::string>& losses,
                                 bool backed_up) {
  std::string text = done + "\r\n\r\nNot all that the damage reached could be kept:";
  for (const std::string& table : losses) text += "\r\n " + table;
  if (backed_up) {
    text += "\r\n\r\nThe backup made before the repair keeps the database as it was.";
  }
  host_.ShowBox(text, "Quillvane Database Repaired", Icon::kWarning);
}

bool ClipStore::RebuildUnreadableTable(dbc::TLEDRATable& table, const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path database = os::ToNativePath(DatabaseFolder());
  const fs::path aside = os::ToNativePath(folder);
  const std::string& name = table.TableName();
  try {
    if (!fs::exists(aside / (name + ".dat"))) return false;
    for (const char* extension : kTableFileExtensions) {
      const fs::path original = aside / (name + extension);
      if (fs::exists(original)) {
        fs::copy_file(original, database / original.filename(),
                      fs::copy_options::overwrite_existing);
      }
    }
    const std::int32_t sound = table.RebuildDataHeader(TableOptions(0));
    // The index keys point at slots as the damaged header laid them out: built anew.
    RepairOneTable(table, true);
    if (table.VerifyTable()) {
      host_.WriteLogLine("The " + name + " data header was rebuilt from its known fields; " +
                         std::to_string(sound) + " record(s) read. The damaged files are in " +
                         folder);
      return true;
    }
    host_.WriteLogLine("The " + name + " rebuilt from its records does not verify.");
  } catch (const std::exception& error) {
    host_.WriteLogLine("The " + name + " could not be rebuilt from its records: " + error.what());
  }
  std::error_code ignored;
  for (const char* extension : kTableFileExtensions) {
    fs::remove(database / (name + extension), ignored);
  }
  return false;
}

bool ClipStore::MakeUnmendedTablesAnew(TableSoundness after) {
  const std::string part = DamagedPart(after.groups, after.clips);
  std::vector<std::string> tables;
  if (!after.clips) tables.push_back(kClipTableName);
  if (!after.groups) tables.push_back(kGroupTableName);
  std::string folder;
  // Per table: sound, or rebuilt from its records.
  TableSoundness kept = after;
  try {
    folder = MoveTablesAside(tables);
    if (!after.clips) kept.clips = RebuildUnreadableTable(TableClips, folder);
    if (!after.groups) kept.groups = RebuildUnreadableTable(TableGroups, folder);
    // The open's own steps make the tables not rebuilt with their indexes and built-in groups,
    // and bring the rebuilt ones up to date.
    if (const std::optional<OpenFailure> failure = OpenDatabase(config_dir_)) {
      throw classlib::Exception(failure->text);
    }
    TableClips.SetActive(false);
    TableGroups.SetActive(false);
  } catch (const std::exception& error) {
    host_.ShowStatusMessageError(
        "The repair could not mend the database (" + part + "): " + error.what(), true);
    return false;
  }
  if (!VerifyTables().Both()) {
    host_.ShowStatusMessageError("The repair could not mend the database (" + part + ").", true);
    return false;
  }
  if (kept.Both()) {
    host_.ShowBox("QVN database table(s) repaired: the damaged table (" + part +
                      ") was rebuilt from the records it still held. Its damaged files were "
                      "kept in:\r\n " + folder,
                  "Information", Icon::kInformation);
    return true;
  }
  host_.ShowStatusMessageError(
      "The repair could not mend the database (" + DamagedPart(kept.groups, kept.clips) +
          "). Its files were moved to:\r\n " + folder +
          "\r\n\r\nA new, empty table was made in their place; Restore Database Backup "
          "brings back the clips of a backup.",
      true);
  return true;
}

void ClipStore::CheckTablesAtStart(const std::string& open_failure) {
  TablesClosedFor closed(*this);
  const TableSoundness sound = VerifyTables();
  if (sound.Both()) {
    // Not the tables' damage: the engine's own report stands.
    if (!open_failure.empty()) host_.ShowStatusMessageError(open_failure, true);
    closed.Reopen();
    return;
  }
  // One box: the question whether to repair says what the open's failure meant.
  if (!open_failure.empty()) host_.ShowStatusMessageError(open_failure, false);
  const bool repaired = OfferRepair(sound);
  if (!repaired) {
    // Declined: the program runs on without the tables it cannot open, as the user chose.
    try {
      closed.Reopen();
    } catch (const std::exception& error) {
      host_.ShowStatusMessageError(
          std::string("The database tables could not be opened again: ") + error.what(), false);
      // Without the clip table every copy is lost: one box says so, and how to mend it.
      if (!TableClips.Active()) ShowCaptureStopped(error.what());
    }
    return;
  }
  // The open stopped part-way: its remaining steps run on the repaired tables.
  if (!open_failure.empty()) {
    if (const std::optional<OpenFailure> failure = OpenDatabase(config_dir_)) {
      host_.ShowStatusMessageError(failure->text, failure->show);
      return;
    }
  }
  closed.Reopen();
}

void ClipStore::ShowCaptureStopped(const std::string& reason) {
  host_.ShowBox("Nothing you copy will be captured until the database is repaired: the clip "
                "table could not be opened (" + reason + ").\r\n\r\nTo repair it, choose "
                "Tools > More Database operations (export, restore, etc.)... and then "
                "\"Verify, Repair, Optimize Database..\", or start Quillvane again and answer "
                "Yes when it offers the repair.",
                "Quillvane Database Not Repaired", Icon::kWarning);
}

void ClipStore::DoVerifyAndRepairDatabase() {
  try {
    TablesClosedFor closed(*this);
    host_.ShowInformationMessage(kCaption, "Verifying database integrity, please wait..");
    const TableSoundness sound = VerifyTables();
    if (sound.Both()) {
      TableClips.UpgradeTable();
      TableGroups.UpgradeTable();
      TableGroups.OptimizeTable("", false);
      TableClips.OptimizeTable("", false);
      const std::string done = "Database was verified free of errors and was optimized.";
      host_.ShowInformationMessage(kCaption, done);
      StampLastOptimizationDate();
      host_.ShowBox(done, "Quillvane Database is OK", Icon::kNone);
    } else {
      OfferRepair(sound);
    }
    host_.UpdateStatisticsText();
    closed.Reopen();
  } catch (const std::exception& error) {
    // Another process holding a table open, say. The tables are open again (or reported).
    host_.ShowMessage(error.what());
  }
}

}  // namespace clipstore
