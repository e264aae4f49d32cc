#include "clipstore/disk_full.h"

#include <cerrno>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/engine_error.h"

namespace clipstore {

bool IsDiskFull(const std::exception& error) {
  const auto* engine_error = dynamic_cast<const dbe::ELEDRAEngineError*>(&error);
  if (engine_error == nullptr || engine_error->ErrorCode() != dbe::LEDRA_WRITEERR) return false;
  const std::int32_t reason = engine_error->ErrorOSCode();
  return reason == ENOSPC || reason == EDQUOT || reason == EFBIG;
}

std::string DiskFullClipText(const std::string& database_folder) {
  return "The disk is full: the new clip was not stored.\r\n\r\nFree some space on the disk "
         "that holds " +
         database_folder + " and copy it again; the clips stored before are kept.";
}

std::string DiskFullEditText(const std::string& database_folder) {
  return "The disk is full: the change to the clip could not be saved.\r\n\r\nFree some space "
         "on the disk that holds " +
         database_folder + "; the clips stored before are kept.";
}

std::string DiskFullPasteMoveText(const std::string& database_folder) {
  return "The disk is full: the pasted clip could not be moved to the top of the list.\r\n\r\n"
         "Free some space on the disk that holds " +
         database_folder + "; the clips stored before are kept.";
}

}  // namespace clipstore
