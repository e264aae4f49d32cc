// The few file operations of the spelling units: the create test, folder creation, deleting to
// the Trash, and the stamp that tells whether a file changed on disk since it was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace spell {

// The name a custom dictionary gets from what the user typed: its file-name part (a folder is
// dropped) with the extension replaced by ".adu".
std::string CustomDictionaryFileName(const std::string& typed);

// Whether the file can be opened or created for writing. With delete_on_close a file this call
// created is removed again; an existing file is always left as it is.
bool CanCreateFile(const std::string& path, bool delete_on_close);

// Creates the folder and its missing parents; failures are silent.
void ForceFolders(const std::string& path);

// Moves the file to the Trash; true on success. Confirm is accepted for callers that ask the
// user first; this platform never asks.
bool DeleteToRecycleBin(const std::string& path, bool confirm);

// What identifies one written state of a file: its modification time at full resolution, its
// size and its file number (a replaced file gets a new one).
struct FileStamp {
  std::int64_t modified_ns = 0;
  std::int64_t size_bytes = 0;
  std::uint64_t file_number = 0;
  std::uint64_t device = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of an open descriptor, or nothing when the system cannot tell.
std::optional<FileStamp> StampOfDescriptor(int fd);

}  // namespace spell
