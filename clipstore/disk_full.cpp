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

namespace {

// What could not be done, then the same advice for every case; `then` goes after the folder.
std::string DiskFullText(const std::string& not_done, const std::string& database_folder,
                         const std::string& then = "") {
  return "The disk is full: " + not_done + ".\r\n\r\nFree some space on the disk that holds " +
         database_folder + then + "; the clips stored before are kept.";
}

}  // namespace

std::string DiskFullClipText(const std::string& database_folder) {
  return DiskFullText("the new clip was not stored", database_folder, " and copy it again");
}

std::string DiskFullEditText(const std::string& database_folder) {
  return DiskFullText("the change to the clip could not be saved", database_folder);
}

std::string DiskFullPasteMoveText(const std::string& database_folder) {
  return DiskFullText("the pasted clip could not be moved to the top of the list",
                      database_folder);
}

}  // namespace clipstore
