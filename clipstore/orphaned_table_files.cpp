// A table whose data file is gone while its index or BLOB file is still there: the table is made
// anew, and the old files are moved aside first, never overwritten, with one box that says so.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "clipstore/clip_store.h"
#include "clipstore/table_file_extensions.h"
#include "platform/classlib/date_time_format.h"
#include "platform/os/files.h"
#include "util/kv_safe_filename.h"

namespace clipstore {
namespace {

// The data file's extension is left out: these are the files that can outlive it.
constexpr const char* kLeftoverExtensions[] = {".idx", ".blb"};
constexpr char kOrphanedFolderPrefix[] = "Orphaned_";
constexpr char kUnmendedFolderPrefix[] = "Unmended_";

}  // namespace

// Works in two passes: the first only asks whether a leftover exists, so that a table with no
// files at all gets neither a folder nor a box. The error_code overloads keep file system failures
// from throwing; they end up in the message instead.
void ClipStore::MoveAsideFilesOfMissingTable(const std::string& table_name,
                                             const std::string& description) {
  namespace fs = std::filesystem;
  const fs::path database = os::ToNativePath(DatabaseFolder());
  std::error_code error;
  bool any = false;
  for (const char* extension : kLeftoverExtensions) {
    any = any || fs::exists(database / (table_name + extension), error);
  }
  if (!any) return;
  // The moment becomes part of the folder's name, passed through Kvb_SafeFilename to make one path
  // component of it.
  const std::string folder =
      DatabaseFolder() + kOrphanedFolderPrefix +
      Kvb_SafeFilename(classlib::FormatDateTime("c", host_.GetCurrentDateTime()), true) + "/";
  fs::create_directories(os::ToNativePath(folder), error);
  for (const char* extension : kLeftoverExtensions) {
    const fs::path file = database / (table_name + extension);
    // The first failure, of the folder or of a rename, stops the later moves: error is tested
    // before exists could reset it, so it still holds the cause for the message.
    if (!error && fs::exists(file, error)) {
      fs::rename(file, os::ToNativePath(folder) / file.filename(), error);
    }
  }
  const std::string text =
      "The " + description + "'s data file (" + table_name +
      ".dat) is missing, so its records cannot be read. A new, empty table was made" +
      (error ? "; its other files could not be moved aside (" + error.message() + ")."
             : "; its other files were moved to:\r\n " + folder +
                   "\r\n\r\nA backup may still hold the records (Restore Database Backup).");
  host_.ShowStatusMessageError(text, true);
}

// Moves the files of each named table that exist into one new folder and returns that folder with
// its closing "/". Unlike the method above it uses the throwing overloads: a failure reaches the
// caller as a filesystem_error, and files moved before it stay in the new folder.
std::string ClipStore::MoveTablesAside(const std::vector<std::string>& table_names) {
  namespace fs = std::filesystem;
  const std::string folder =
      DatabaseFolder() + kUnmendedFolderPrefix +
      Kvb_SafeFilename(classlib::FormatDateTime("c", host_.GetCurrentDateTime()), true) + "/";
  const fs::path target = os::ToNativePath(folder);
  fs::create_directories(target);
  const fs::path database = os::ToNativePath(DatabaseFolder());
  for (const std::string& table : table_names) {
    for (const char* extension : kTableFileExtensions) {
      const fs::path file = database / (table + extension);
      if (fs::exists(file)) fs::rename(file, target / file.filename());
    }
  }
  return folder;
}

}  // namespace clipstore
