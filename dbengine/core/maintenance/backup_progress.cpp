/*
 * Passes a copy's percentage on to the directory under the table file's name, and supplies the
 * time text for log lines.
 */
#include "dbengine/core/maintenance/backup_progress.h"

#include "dbengine/core/engine/data_directory.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/date_time_format.h"

namespace dbe {

void TBackupCopyProgress::Forward(void* user_data, const std::string& /*file_name*/,
                                  std::int32_t percent) {
  // The copy must hand back the pointer from UserData(), and that object has to outlive the copy.
  const auto* progress = static_cast<const TBackupCopyProgress*>(user_data);
  progress->directory_.ReportBackupProgress(progress->table_file_name_, percent);
}

std::string BackupLogTime() { return classlib::FormatDateTime("c", classlib::Now()); }

}  // namespace dbe
