// ConfigEntry: one file found by a folder scan (KvConfigManager): its full path, the name menus
// show for it, whether an earlier entry already has that name, and its last-write time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/find_files.h"

class ConfigEntry {
 public:
  ConfigEntry(std::string file_path, std::string display_name)
      : display_name_(std::move(display_name)), file_path_(std::move(file_path)) {}
  virtual ~ConfigEntry() = default;

  std::string getDisplayName() const { return display_name_; }
  std::string getFilePath() const { return file_path_; }
  bool isDuplicateName() const { return duplicate_name_; }
  void setDuplicateName(bool duplicate) { duplicate_name_ = duplicate; }

  // Set only when the scan keeps times and the file came from a folder listing.
  bool hasLastWriteTime() const { return has_last_write_time_; }
  os::WindowsFileTime getLastWriteTime() const { return last_write_time_; }
  void setLastWriteTime(os::WindowsFileTime time) {
    last_write_time_ = time;
    has_last_write_time_ = true;
  }

  // A stamp for the owner's own bookkeeping; the scan never reads it.
  void setGeneration(std::uint32_t generation) { generation_ = generation; }
  std::uint32_t getGeneration() const { return generation_; }

 private:
  std::string display_name_;
  std::string file_path_;
  bool duplicate_name_ = false;
  os::WindowsFileTime last_write_time_ = 0;
  bool has_last_write_time_ = false;
  std::uint32_t generation_ = 0;
};
