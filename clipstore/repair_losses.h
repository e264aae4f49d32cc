// What the repair of one table took from its records, tallied from the engine's repair report:
// each line names the record (by its logical record ID) whose BLOB value was dropped whole or
// cut to the part before the damage, and the record count the repair corrected.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace clipstore {

struct RepairLosses {
  std::int32_t kept = 0;     // records the table holds after the repair
  std::int32_t removed = 0;  // records gone: lost with the data file, or deleted by the repair
  std::int32_t emptied = 0;  // kept records that lost a text or data value whole
  std::int32_t cut = 0;      // kept records with a value cut to the part before the damage
  bool Any() const { return removed > 0 || emptied > 0 || cut > 0; }
};

class RepairReportTally {
 public:
  // One line of the engine's repair report.
  void Take(const std::string& line);
  // The losses once the repaired table holds records_after records, after removed_emptied
  // records that the repair had left holding nothing were deleted too.
  RepairLosses Losses(std::int32_t records_after, std::int32_t removed_emptied = 0) const;

 private:
  std::set<std::int32_t> emptied_ids_;
  std::set<std::int32_t> cut_ids_;
  std::int32_t deleted_ = 0;
  // The record count the data header gave before the repair corrected it.
  std::optional<std::int32_t> records_before_;
};

// "Clip Table: 18 clips removed, 1 clip cut short (...)." for the table's losses; noun is the
// record's name ("clip", "group").
std::string RepairLossesText(const std::string& table_part, const std::string& noun,
                             const RepairLosses& losses);
// The operations log's line of a table's repair, losses or none.
std::string RepairLogLine(const std::string& table_part, const std::string& noun,
                          const RepairLosses& losses);

}  // namespace clipstore
