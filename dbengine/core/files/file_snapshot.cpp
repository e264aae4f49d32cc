/*
 * Copies a file's blocks aside just before they change, then reads the file back as it was.
 * Preserve has PreserveBlock read each block not yet kept from the kept descriptor, append it to
 * the side file and record its offset there; ReadAt uses that record to pick the source of each
 * block. The first failure stays in lost_error_, so the reader gets it and not the writer. The
 * side file is held by reference and must outlive its snapshots.
 */
#include "dbengine/core/files/file_snapshot.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/os/descriptor_io.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace dbe {
namespace {

[[noreturn]] void RaiseSnapshotError(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

TSnapshotSideFile::TSnapshotSideFile(std::string path)
    : path_(std::move(path)), fd_(os::CreateNewFile(path_)) {
  // Throwing here means the destructor never runs, so a file that already had this name is not
  // deleted.
  if (!fd_.IsOpen()) {
    RaiseSnapshotError(os::LastErrorCode(), "Cannot create the snapshot's side file " + path_);
  }
}

TSnapshotSideFile::~TSnapshotSideFile() {
  fd_.Close();
  os::DeleteFile(path_);
}

std::int64_t TSnapshotSideFile::Append(const void* bytes, std::int64_t count) {
  // Reserving the range first lets concurrent appends write without a lock; a failed write leaves
  // its range unused.
  const std::int64_t offset = end_.fetch_add(count);
  errno = 0;
  if (os::WriteFullyAt(fd_.Get(), bytes, count, offset) != count) {
    if (errno == 0) errno = ENOSPC;
    return -1;
  }
  return offset;
}

bool TSnapshotSideFile::ReadAt(void* bytes, std::int64_t count, std::int64_t offset) const {
  return os::ReadFullyAt(fd_.Get(), bytes, count, offset) == count;
}

TFileSnapshot::TFileSnapshot(os::FileIdentity identity, os::FileDescriptor kept,
                             std::int64_t size_bytes, TSnapshotSideFile& side_file)
    : identity_(identity), kept_(std::move(kept)), size_bytes_(size_bytes),
      side_file_(side_file) {}

void TFileSnapshot::Preserve(std::int64_t offset, std::int64_t end) noexcept {
  end = std::min(end, size_bytes_);
  if (offset < 0 || offset >= end) return;
  std::lock_guard guard(mutex_);
  if (lost_error_ != 0) return;
  // With offset 70000 and end 140000 this visits blocks 1 and 2, as block 3 starts at 196608.
  for (std::int64_t block = offset / kPreservedBlockBytes;
       block * kPreservedBlockBytes < end; ++block) {
    if (preserved_.contains(block)) continue;
    if (!PreserveBlock(block)) {
      lost_error_ = errno != 0 ? errno : EIO;
      return;
    }
  }
}

bool TFileSnapshot::PreserveBlock(std::int64_t block_no) {
  const std::int64_t start = block_no * kPreservedBlockBytes;
  const std::int64_t count = std::min(kPreservedBlockBytes, size_bytes_ - start);
  try {
    std::vector<std::uint8_t> old(static_cast<std::size_t>(count));
    errno = 0;
    const std::int64_t got = os::ReadFullyAt(kept_.Get(), old.data(), count, start);
    if (got != count) {
      if (got >= 0) errno = EIO;  // cut short by someone else since the moment
      return false;
    }
    const std::int64_t at = side_file_.Append(old.data(), count);
    if (at < 0) return false;
    // Recorded only once the append succeeded, so the map never points at bytes that were not
    // written. Running out of memory here also lands in the catch below, as Preserve is noexcept.
    preserved_.emplace(block_no, at);
    return true;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
}

void TFileSnapshot::ReadAt(void* bytes, std::int64_t count, std::int64_t offset) const {
  auto* into = static_cast<std::uint8_t*>(bytes);
  while (count > 0) {
    const std::int64_t block = offset / kPreservedBlockBytes;
    const std::int64_t within = offset - block * kPreservedBlockBytes;
    const std::int64_t want = std::min(count, kPreservedBlockBytes - within);
    // Locked per block, so a long read holds up a writer in Preserve for one block at a time.
    // Reading 100000 bytes at 70000 takes 61072 from block 1, then 38928 from block 2.
    std::lock_guard guard(mutex_);
    if (lost_error_ != 0) {
      RaiseSnapshotError(lost_error_, "A block of the snapshot could not be kept");
    }
    const auto kept = preserved_.find(block);
    errno = 0;
    const bool read = kept != preserved_.end()
                          ? side_file_.ReadAt(into, want, kept->second + within)
                          : os::ReadFullyAt(kept_.Get(), into, want, offset) == want;
    if (!read) {
      // A file cut short since the moment (by another process) reads fewer bytes than asked.
      RaiseSnapshotError(errno != 0 ? errno : EIO, "Cannot read the snapshot of a table file");
    }
    into += want;
    offset += want;
    count -= want;
  }
}

}  // namespace dbe
