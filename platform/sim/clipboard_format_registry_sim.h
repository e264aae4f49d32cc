// Headless clipboard-format registry: names are registered in memory for the life of the
// object, ids counted up from 0xC000 in registration order. Names compare byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/clipboard_format_registry.h"

namespace sim {

class ClipboardFormatRegistrySim : public desktop::ClipboardFormatRegistry {
 public:
  std::uint32_t RegisterFormat(const std::string& name) override;
  std::optional<std::string> RegisteredFormatName(std::uint32_t format_id) const override;

  // How many times RegisteredFormatName was asked, so tests can see a caller's cache at work.
  int NameQueryCount() const { return name_queries_; }

 private:
  std::map<std::string, std::uint32_t> ids_by_name_;
  std::vector<std::string> names_;  // index = id - kFirstRegisteredFormat
  mutable int name_queries_ = 0;
};

}  // namespace sim
