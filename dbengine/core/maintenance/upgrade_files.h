// Whole-file access for the upgrade of older tables, through the engine's file registry so
// that the in-memory database works as a folder does. Failures raise the engine's codes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dbe {

class TDataEngine;

class TUpgradeFiles {
 public:
  TUpgradeFiles(TDataEngine& engine, bool in_memory) : engine_(engine), in_memory_(in_memory) {}

  bool Exists(const std::string& name) const;
  // The file's bytes; nothing when it does not exist.
  std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& name) const;
  // The file's size in bytes; 0 when it does not exist.
  std::int64_t Size(const std::string& name) const;
  // The first count bytes of an existing file (fewer when it is shorter).
  std::vector<std::uint8_t> ReadHead(const std::string& name, std::int32_t count) const;
  // Writes the bytes at the start of an existing file; with truncate the file ends after them.
  void Rewrite(const std::string& name, std::span<const std::uint8_t> bytes,
               bool truncate = true) const;
  // Removes what exists of the files, quietly: used while a failure is on its way out.
  void DeleteQuietly(const std::vector<std::string>& names) const noexcept;
  // The file takes the new name; a file of that name goes first.
  void Replace(const std::string& name, const std::string& new_name) const;
  // The file steps aside under backup_name (an older one of that name goes first), and the
  // replacement takes its name.
  void Swap(const std::string& name, const std::string& backup_name,
            const std::string& replacement) const;

 private:
  TDataEngine& engine_;
  bool in_memory_;
};

}  // namespace dbe
