// Verifying both tables of the clip database, repairing the damaged ones on the user's word,
// optimising them, and the optimisation date the start-up reads.
#include "platform/os/clock.h"

#include "clipstore/clip_store.h"
#include "platform/classlib/exception.h"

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

  void Reopen() {
    store_.TableClips.SetActive(true);
    store_.TableGroups.SetActive(true);
  }

 private:
  ClipStore& store_;
};

std::string DamagedPart(bool groups_sound, bool clips_sound) {
  if (!groups_sound && !clips_sound) return "Group Table and Clip Table";
  return groups_sound ? "Clip Table" : "Group Table";
}

}  // namespace

void ClipStore::StampLastOptimizationDate() {
  host_.SetOptionNumber("acNumberEditLastOptimizationDate",
                        os::UnixSecondsNow());
}

void ClipStore::RepairOneTable(dbc::TLEDRATable& table) {
  table.RepairTable(false);
  table.UpgradeTable();
  table.OptimizeTable("", false);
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

void ClipStore::DoVerifyAndRepairDatabase() {
  try {
    TablesClosedFor closed(*this);
    host_.ShowInformationMessage(kCaption, "Verifying database integrity, please wait..");
    const bool groups_sound = TableGroups.VerifyTable();
    const bool clips_sound = TableClips.VerifyTable();
    if (groups_sound && clips_sound) {
      TableClips.UpgradeTable();
      TableGroups.UpgradeTable();
      TableGroups.OptimizeTable("", false);
      TableClips.OptimizeTable("", false);
      const std::string done = "Database was verified free of errors and was optimized.";
      host_.ShowInformationMessage(kCaption, done);
      StampLastOptimizationDate();
      host_.ShowBox(done, "Quillvane Database is OK", Icon::kNone);
    } else {
      const std::string report =
          "Integrity problems found in QVN database (" + DamagedPart(groups_sound, clips_sound) +
          ").";
      host_.ShowInformationMessage(kCaption, report);
      if (host_.AskYesNo(report +
                             "\r\n\r\nThe database is in need of repair.\r\n\r\nBack up data and "
                             "then repair it (RECOMMENDED)?",
                         "Quillvane Database Needs Repair", Icon::kQuestion)) {
        // The backup reads the tables through the database; a failed one has shown its own
        // box and the repair goes on.
        BackupDatabaseNow(true);
        if (!groups_sound) RepairOneTable(TableGroups);
        if (!clips_sound) RepairOneTable(TableClips);
        host_.ShowInformationMessage(kCaption, "QVN database table(s) repaired and optimized.");
      }
    }
    host_.UpdateStatisticsText();
    closed.Reopen();
  } catch (const std::exception& error) {
    // Another process holding a table open, say. The tables are open again (or reported).
    host_.ShowMessage(error.what());
  }
}

}  // namespace clipstore
