// The real desktop's registered clipboard formats: kept in memory until the program names the
// file of its configuration folder, then in that file. Names registered before the switch
// (the clip blobs' private formats, registered as they are made) are registered in the file
// in the same order, so they keep their ids: the program registers them first in every run.
// GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/clipboard_format_registry.h"
#include "platform/sim/clipboard_format_registry_sim.h"

namespace qtview {

class SwitchableFormatRegistry final : public desktop::ClipboardFormatRegistry {
 public:
  std::uint32_t RegisterFormat(const std::string& name) override;
  std::optional<std::string> RegisteredFormatName(std::uint32_t format_id) const override;

  // From now on the ids live in the file. A name that gets another id there than it had in
  // memory keeps its id of this run in memory; false then.
  bool KeepIn(const std::string& path);

 private:
  sim::ClipboardFormatRegistrySim memory_;
  std::unique_ptr<desktop::ClipboardFormatRegistry> file_;
};

}  // namespace qtview
