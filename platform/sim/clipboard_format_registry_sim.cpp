/*
 * Keeps each name in a map for lookup by name and in a vector for lookup by id; the two grow
 * together.
 */
#include "platform/sim/clipboard_format_registry_sim.h"

namespace sim {

std::uint32_t ClipboardFormatRegistrySim::RegisterFormat(const std::string& name) {
  if (name.empty()) return 0;
  // Names that agree up to this length share one id.
  const std::string kept = name.substr(0, desktop::kMaxFormatNameLength);
  if (const auto found = ids_by_name_.find(kept); found != ids_by_name_.end()) {
    return found->second;
  }
  // The third name gets 0xC000 + 2 = 0xC002. Past the last id the answer is 0, as for an empty
  // name.
  const std::size_t next = desktop::kFirstRegisteredFormat + names_.size();
  if (next > desktop::kLastRegisteredFormat) return 0;
  const auto id = static_cast<std::uint32_t>(next);
  ids_by_name_.emplace(kept, id);
  names_.push_back(kept);
  return id;
}

std::optional<std::string> ClipboardFormatRegistrySim::RegisteredFormatName(
    std::uint32_t format_id) const {
  ++name_queries_;
  // Must come before the subtraction, which would wrap round for a smaller id.
  if (format_id < desktop::kFirstRegisteredFormat) return std::nullopt;
  const std::size_t slot = format_id - desktop::kFirstRegisteredFormat;
  if (slot >= names_.size()) return std::nullopt;
  return names_[slot];
}

}  // namespace sim
