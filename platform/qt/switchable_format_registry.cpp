/*
 * Hands out clipboard format ids from memory until KeepIn installs a file-backed registry, after
 * which calls go to the file alone.
 */
#include "platform/qt/switchable_format_registry.h"

#include "platform/x11/x11_format_registry.h"

namespace qtview {

std::uint32_t SwitchableFormatRegistry::RegisterFormat(const std::string& name) {
  return file_ ? file_->RegisterFormat(name) : memory_.RegisterFormat(name);
}

std::optional<std::string> SwitchableFormatRegistry::RegisteredFormatName(
    std::uint32_t format_id) const {
  return file_ ? file_->RegisteredFormatName(format_id) : memory_.RegisteredFormatName(format_id);
}

bool SwitchableFormatRegistry::KeepIn(const std::string& path) {
  auto file = std::make_unique<x11::PersistentFormatRegistry>(path);
  bool same = true;
  // Ids in memory have no gaps, so the first unknown one ends the walk. If the file gives 0xC005
  // to the name memory holds at 0xC001, same turns false and memory stays in use.
  for (std::uint32_t id = desktop::kFirstRegisteredFormat;; ++id) {
    const auto name = memory_.RegisteredFormatName(id);
    if (!name) break;
    if (file->RegisterFormat(*name) != id) same = false;
  }
  // Ids already handed out must keep their meaning for this run.
  if (same) file_ = std::move(file);
  return same;
}

}  // namespace qtview
