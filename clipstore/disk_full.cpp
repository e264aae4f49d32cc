/*
 * Decides from a caught exception whether a write failed for want of room, and words the messages
 * that say so. IsDiskFull reads the operating system's error number out of either of two exception
 * types and leaves the judgement to IsNoRoom; ReasonOf unpacks a stored exception and puts the
 * same question to it. The message functions never look at the error: each passes its own wording
 * to DiskFullText, which supplies the shared sentence.
 */
#include "clipstore/disk_full.h"

#include <cerrno>
#include <system_error>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/engine_error.h"

namespace clipstore {

namespace {

bool IsNoRoom(int reason) { return reason == ENOSPC || reason == EDQUOT || reason == EFBIG; }

}  // namespace

bool IsDiskFull(const std::exception& error) {
  if (const auto* system_error = dynamic_cast<const std::system_error*>(&error)) {
    const std::error_code code = system_error->code();
    // A number means something only within its category: a value equal to ENOSPC in another
    // category does not count.
    return (code.category() == std::generic_category() ||
            code.category() == std::system_category()) &&
           IsNoRoom(code.value());
  }
  const auto* engine_error = dynamic_cast<const dbe::ELEDRAEngineError*>(&error);
  // The OS code is read only beside a write error; another engine error gives false whatever code
  // it carries.
  if (engine_error == nullptr || engine_error->ErrorCode() != dbe::LEDRA_WRITEERR) return false;
  return IsNoRoom(engine_error->ErrorOSCode());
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

std::string DiskFullBackupText(const std::string& backup_folder) {
  return DiskFullText("the database was not backed up", backup_folder);
}

std::string DiskFullRestoreText(const std::string& database_folder) {
  return DiskFullText("the backup was not restored", database_folder);
}

FailureReason ReasonOf(const std::exception_ptr& failure) {
  // Tested first because rethrowing a null exception_ptr is undefined behaviour.
  if (!failure) return {};
  constexpr char kUnknown[] = "unknown error";
  try {
    // Rethrowing brings back the exception's dynamic type, which the casts in IsDiskFull depend
    // on.
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    const std::string text = error.what();
    return {text.empty() ? kUnknown : text, IsDiskFull(error)};
  } catch (...) {
    return {kUnknown, false};
  }
}

}  // namespace clipstore
