/*
 * Turns the engine's repair report into counts of lost records and words them for the user and the
 * log. Take is fed the report line by line and keeps the record ids and counts it finds; Losses
 * then combines them with the record count found after the repair. The two text functions work
 * from the resulting RepairLosses alone.
 */
#include "clipstore/repair_losses.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace clipstore {
namespace {

// The engine's repair lines, as its report words them.
constexpr std::string_view kValueDroppedTag = "Invalid BLOB offset in BLOB file ";
// Differs from the tag above by "into" for "in", so neither prefix matches the other's lines.
constexpr std::string_view kValueDroppedOffset = "Invalid BLOB offset into BLOB file ";
constexpr std::string_view kValueCut = "BLOB size mismatch in BLOB file ";
constexpr std::string_view kRecordDeleted = "error fixed but physical record deleted";
constexpr std::string_view kRecordCount = "Invalid total record count of ";
constexpr std::string_view kFixed = "error fixed";
constexpr std::string_view kRecordIdAt = "logical record ID of ";

// Reads the digits starting at the given position, which must not lie past the end, and stops at
// the first other character: "25 in" gives 25. A leading space, no digit or a number too large for
// 32 bits gives nothing.
std::optional<std::int32_t> NumberAt(std::string_view text, std::size_t at) {
  std::int32_t value = 0;
  const char* begin = text.data() + at;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || end == begin) return std::nullopt;
  return value;
}

std::optional<std::int32_t> RecordIdOf(std::string_view line) {
  const std::size_t at = line.find(kRecordIdAt);
  if (at == std::string_view::npos) return std::nullopt;
  return NumberAt(line, at + kRecordIdAt.size());
}

std::string Count(std::int32_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

void RepairReportTally::Take(const std::string& line) {
  const std::string_view text(line);
  // Verification lines tell of damage, not of what was done about it.
  if (text.find(kFixed) == std::string_view::npos) return;
  // A later count line replaces an earlier one.
  if (text.starts_with(kRecordCount)) {
    records_before_ = NumberAt(text, kRecordCount.size());
    return;
  }
  // This ending contains "error fixed" too, so such lines pass the test above. They are counted
  // here and return before their record could be listed as emptied or cut.
  if (text.ends_with(kRecordDeleted)) {
    ++deleted_;
    return;
  }
  const std::optional<std::int32_t> id = RecordIdOf(text);
  if (!id) return;
  if (text.starts_with(kValueDroppedTag) || text.starts_with(kValueDroppedOffset)) {
    // A set, so a record that lost two values counts once.
    emptied_ids_.insert(*id);
  } else if (text.starts_with(kValueCut)) {
    cut_ids_.insert(*id);
  }
}

RepairLosses RepairReportTally::Losses(std::int32_t records_after,
                                       std::int32_t removed_emptied) const {
  RepairLosses losses;
  losses.kept = records_after;
  // The corrected count is preferred, as it also covers records lost without a line of their own:
  // 20 before and 17 after make 3 removed. Without it, 2 deletion lines and 1 emptied record
  // deleted later make 3 as well.
  losses.removed = records_before_ ? std::max(0, *records_before_ - records_after)
                                   : deleted_ + removed_emptied;
  // The records deleted for holding nothing were among those emptied.
  losses.emptied =
      std::max(0, static_cast<std::int32_t>(emptied_ids_.size()) - removed_emptied);
  // A record that lost one value whole and had another cut counts as emptied.
  losses.cut = static_cast<std::int32_t>(std::count_if(
      cut_ids_.begin(), cut_ids_.end(), [&](std::int32_t id) { return !emptied_ids_.contains(id); }));
  return losses;
}

// With 2 removed, 1 cut and 17 kept the text reads "Clip Table: 2 clips removed, 1 clip cut short
// (...); 17 clips kept."
std::string RepairLossesText(const std::string& table_part, const std::string& noun,
                             const RepairLosses& losses) {
  std::vector<std::string> parts;
  if (losses.removed > 0) parts.push_back(Count(losses.removed, noun) + " removed");
  if (losses.emptied > 0) {
    parts.push_back(Count(losses.emptied, noun) +
                    " emptied (a text or data part lost whole)");
  }
  if (losses.cut > 0) {
    parts.push_back(Count(losses.cut, noun) +
                    " cut short (a text or data part kept up to the damage)");
  }
  std::string text = table_part + ": ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += ", ";
    text += parts[i];
  }
  return text + "; " + Count(losses.kept, noun) + " kept.";
}

std::string RepairLogLine(const std::string& table_part, const std::string& noun,
                          const RepairLosses& losses) {
  return "Repair of the " + table_part + ": " + Count(losses.kept, noun) + " kept, " +
         std::to_string(losses.removed) + " removed, " + std::to_string(losses.emptied) +
         " emptied, " + std::to_string(losses.cut) + " cut short.";
}

}  // namespace clipstore
