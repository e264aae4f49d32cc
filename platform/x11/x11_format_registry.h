// The real desktop's table of registered clipboard formats, kept in a file of the
// configuration folder so that a name gets the same id in every run and stored clip blobs
// keep their meaning. One line a format: the id in four hex digits, a blank, the name.
// GUI thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/clipboard_format_registry.h"

namespace x11 {

class PersistentFormatRegistry : public desktop::ClipboardFormatRegistry {
 public:
  // Reads the file when it exists; lines that do not read are skipped. Each new name is
  // written at once (a whole new file, renamed into place).
  explicit PersistentFormatRegistry(std::string path);

  std::uint32_t RegisterFormat(const std::string& name) override;
  std::optional<std::string> RegisteredFormatName(std::uint32_t format_id) const override;

 private:
  void Save() const;

  std::string path_;
  std::map<std::string, std::uint32_t> ids_by_name_;
  std::map<std::uint32_t, std::string> names_by_id_;
};

}  // namespace x11
