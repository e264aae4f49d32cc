// Backup, backup information and restore of a remote session's directory: the server does the
// work and sends its progress and log lines back as callbacks during the request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbe {

class TDataDirectory;

bool RemoteBackup(TDataDirectory& directory, const std::string& backup_file_name,
                  const std::string& description, const std::vector<std::string>& table_names,
                  std::uint8_t compression_level, bool progress_wanted, bool log_wanted);
bool RemoteGetBackupInfo(TDataDirectory& directory, const std::string& backup_file_name,
                         std::string& description, double& backup_date_time,
                         std::vector<std::string>& table_names);
bool RemoteRestore(TDataDirectory& directory, const std::string& backup_file_name,
                   const std::vector<std::string>& table_names, bool progress_wanted,
                   bool log_wanted);

}  // namespace dbe
