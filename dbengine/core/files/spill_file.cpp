/*
 * Routes each read and write of a temporary table file to one of two stores, a memory file or a
 * disk file, and disk_ being set is what selects the disk. Handle positions and Size are kept here
 * and passed to the store by a seek before each transfer. The first write to end past the memory
 * threshold copies everything to disk, and later calls go there until CreateFile or Delete drops
 * the disk file. Public methods take io_lock_ before they touch either store, and the private
 * helpers rely on that.
 */
#include "dbengine/core/files/spill_file.h"

#include <algorithm>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/os_file_primitives.h"
#include "dbengine/core/files/physical_file.h"

namespace dbe {
namespace {

// Bytes moved to disk per write when the file leaves memory.
constexpr std::int32_t kMoveChunkBytes = 256 * 1024;

}  // namespace

TSpillFile::TSpillFile(TFileEngine& engine)
    : TBaseFile(engine), memory_(engine), memory_handle_(memory_.CreateFile()) {}

// Defined here, where TPhysicalFile is a complete type, as the unique_ptr needs to destroy it.
TSpillFile::~TSpillFile() {
  std::lock_guard guard(io_lock_);
  DropDiskFile();
}

std::int32_t TSpillFile::CreateFile() {
  std::lock_guard guard(io_lock_);
  const std::int32_t dropped = DropDiskFile();
  if (dropped < 0) return dropped;
  EmptyMemory();
  return TBaseFile::CreateFile();
}

std::int32_t TSpillFile::Rename(const std::string& new_name) {
  std::lock_guard guard(io_lock_);
  if (disk_ == nullptr) {
    if (OSFileExists(new_name)) return -LEDRA_OSEACCES;
    return TBaseFile::Rename(new_name);
  }
  // The system refuses to rename a file that any handle holds.
  disk_->Close(disk_handle_);
  const std::int32_t renamed = disk_->Rename(new_name);
  // Reopened before the rename's result is checked, so that a refused rename does not leave the
  // store without a handle.
  disk_handle_ = disk_->Open();
  if (renamed < 0) return renamed;
  if (disk_handle_ < 0) return disk_handle_;
  return TBaseFile::Rename(new_name);
}

std::int32_t TSpillFile::Delete() {
  std::lock_guard guard(io_lock_);
  EmptyMemory();
  Size = 0;
  return DropDiskFile();
}

std::int32_t TSpillFile::Read(std::int32_t handle_id, void* buffer, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  HandleRecord* handle = FindHandle(handle_id);
  if (handle == nullptr || count < 0 || handle->position < 0 || handle->position >= Size) return 0;
  // Cut to what is left of the file: with Size 1000, position 900 and count 300, 100 bytes are
  // read.
  const auto wanted =
      static_cast<std::int32_t>(std::min<std::int64_t>(count, Size - handle->position));
  TBaseFile& store = disk_ != nullptr ? static_cast<TBaseFile&>(*disk_) : memory_;
  const std::int32_t store_handle = disk_ != nullptr ? disk_handle_ : memory_handle_;
  // All users' handles share the store's one handle, so its position must be set anew for each
  // transfer.
  store.Seek(store_handle, kFromBeginning, handle->position);
  const std::int32_t got = store.Read(store_handle, buffer, wanted);
  if (got > 0) handle->position += got;
  return got;
}

std::int32_t TSpillFile::Write(std::int32_t handle_id, const void* buffer, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  HandleRecord* handle = FindHandle(handle_id);
  if (handle == nullptr) return 0;
  if (count < 0 || handle->position < 0) return -1;
  // With a threshold of 1000, 100 bytes at position 900 stay in memory, and at 901 they force the
  // move. A zero count never does.
  if (disk_ == nullptr && count > 0 &&
      handle->position > Engine().TemporaryFileMemoryBytes - count && !MoveToDisk()) {
    return -1;
  }
  TBaseFile& store = disk_ != nullptr ? static_cast<TBaseFile&>(*disk_) : memory_;
  const std::int32_t store_handle = disk_ != nullptr ? disk_handle_ : memory_handle_;
  store.Seek(store_handle, kFromBeginning, handle->position);
  const std::int32_t put = store.Write(store_handle, buffer, count);
  if (put < 0) return put;
  // A write of no bytes sets the file's end at the handle's position, in the store and here alike.
  if (count == 0) {
    Size = handle->position;
    return 0;
  }
  handle->position += put;
  Size = std::max(Size, handle->position);
  return put;
}

bool TSpillFile::Flush(std::int32_t /*handle_id*/) {
  std::lock_guard guard(io_lock_);
  return disk_ == nullptr || disk_->Flush(disk_handle_);
}

bool TSpillFile::ReadScattered(std::int32_t /*handle_id*/, std::span<TPositionedRead> reads) {
  std::lock_guard guard(io_lock_);
  return disk_ != nullptr && disk_->ReadScattered(disk_handle_, reads);
}

bool TSpillFile::MoveToDisk() {
  auto disk = std::make_unique<TPhysicalFile>(Engine());
  disk->FileName = FileName;
  disk->Exclusive = true;
  disk->Temporary = Temporary;
  disk->Hidden = Hidden;
  // The name was free when the table was named; a file that took it since is someone else's.
  const std::int32_t handle = disk->CreateNewFile();
  if (handle < 0) return false;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kMoveChunkBytes));
  memory_.Seek(memory_handle_, kFromBeginning, 0);
  // A file of 600 KiB goes over in steps of 256, 256 and 88 KiB.
  for (std::int64_t done = 0; done < Size;) {
    const auto step =
        static_cast<std::int32_t>(std::min<std::int64_t>(kMoveChunkBytes, Size - done));
    if (memory_.Read(memory_handle_, chunk.data(), step) != step ||
        disk->Write(handle, chunk.data(), step) != step) {
      disk->Close(handle);
      disk->Delete();
      return false;
    }
    done += step;
  }
  // Memory is emptied and disk_ set only after the last chunk is written, so a failure above
  // leaves the memory store in use and whole.
  EmptyMemory();
  disk_ = std::move(disk);
  disk_handle_ = handle;
  return true;
}

std::int32_t TSpillFile::DropDiskFile() {
  if (disk_ == nullptr) return 0;
  disk_->Close(disk_handle_);
  const std::int32_t result = disk_->Delete();
  // Let go even when the deletion failed: the object is back on its memory store whatever code is
  // returned.
  disk_.reset();
  disk_handle_ = 0;
  return result;
}

void TSpillFile::EmptyMemory() {
  memory_.Seek(memory_handle_, kFromBeginning, 0);
  memory_.Write(memory_handle_, nullptr, 0);
}

}  // namespace dbe
