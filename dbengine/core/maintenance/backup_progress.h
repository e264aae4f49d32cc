// Routes the progress of one table file's copy into a backup or out of it to the directory's
// progress callback, under the name of that table file (a copy out of a backup reports the
// backup's name, which says nothing about the step).
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/files/file_engine.h"

namespace dbe {

class TDataDirectory;

class TBackupCopyProgress {
 public:
  TBackupCopyProgress(const TDataDirectory& directory, std::string table_file_name)
      : directory_(directory), table_file_name_(std::move(table_file_name)) {}

  // The callback and user data to hand to a copy.
  static TCopyProgressCallback Callback() { return &Forward; }
  void* UserData() { return this; }

 private:
  static void Forward(void* user_data, const std::string& file_name, std::int32_t percent);

  const TDataDirectory& directory_;
  std::string table_file_name_;
};

// The current local date and time as the log lines show it.
std::string BackupLogTime();

}  // namespace dbe
