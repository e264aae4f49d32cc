#include "dbengine/core/files/physical_file.h"

#include <utility>

#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/os_file_handle.h"
#include "dbengine/core/files/os_file_primitives.h"

namespace dbe {

TPhysicalFile::TPhysicalFile(TFileEngine& engine)
    : TBaseFile(engine), handle_(std::make_unique<OSFileHandle>()) {}

TPhysicalFile::~TPhysicalFile() = default;

std::int64_t TPhysicalFile::GetSize() {
  std::lock_guard guard(io_lock_);
  return SeekFileHandle(*handle_, kFromEnd, 0);
}

std::int32_t TPhysicalFile::CreateFile() {
  std::lock_guard guard(io_lock_);
  OSFileHandle created = CreateFileHandle(FileName, Temporary, Hidden);
  if (!created.IsOpen()) return OSFailure();
  *handle_ = std::move(created);
  return TBaseFile::CreateFile();
}

std::int32_t TPhysicalFile::Open() {
  std::lock_guard guard(io_lock_);
  if (OpenCount() == 0) {
    ReadOnlyByAttribute = false;
    const int read_only = GetFileReadOnly(FileName);
    if (read_only < 0) return OSFailure();
    if (read_only == 1) {
      ReadOnly = true;
      ReadOnlyByAttribute = true;
    }
    OSFileHandle opened = OpenFileHandle(FileName, ReadOnly, Exclusive, Temporary, Hidden);
    if (!opened.IsOpen()) {
      if (ReadOnly) return OSFailure();
      opened = OpenFileHandle(FileName, true, Exclusive, Temporary, Hidden);
      if (!opened.IsOpen()) return OSFailure();
      ReadOnly = true;  // used read-only from now on
    }
    *handle_ = std::move(opened);
  }
  return TBaseFile::Open();
}

void TPhysicalFile::Close(std::int32_t handle_id) {
  std::lock_guard guard(io_lock_);
  TBaseFile::Close(handle_id);
  if (OpenCount() == 0) CloseFileHandle(*handle_);
}

std::int32_t TPhysicalFile::Rename(const std::string& new_name) {
  std::lock_guard guard(io_lock_);
  if (!RenameFileByName(FileName, new_name)) return OSFailure();
  return TBaseFile::Rename(new_name);
}

std::int32_t TPhysicalFile::Delete() {
  std::lock_guard guard(io_lock_);
  return DeleteFileByName(FileName) ? 0 : OSFailure();
}

std::int32_t TPhysicalFile::Read(std::int32_t /*handle_id*/, void* buffer, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  return ReadFileHandle(*handle_, buffer, count);
}

std::int32_t TPhysicalFile::Write(std::int32_t /*handle_id*/, const void* buffer,
                                  std::int32_t count) {
  std::lock_guard guard(io_lock_);
  if (count == 0) return TruncateFileHandle(*handle_) ? 0 : -1;
  return WriteFileHandle(*handle_, buffer, count);
}

bool TPhysicalFile::Flush(std::int32_t /*handle_id*/) {
  std::lock_guard guard(io_lock_);
  return FlushFileHandle(*handle_);
}

std::int64_t TPhysicalFile::Seek(std::int32_t /*handle_id*/, std::uint16_t origin,
                                 std::int64_t offset) {
  std::lock_guard guard(io_lock_);
  return SeekFileHandle(*handle_, origin, offset);
}

bool TPhysicalFile::LockRegion(std::int64_t offset, std::int64_t length) {
  std::lock_guard guard(io_lock_);
  return LockFileRegion(*handle_, offset, length);
}

bool TPhysicalFile::UnlockRegion(std::int64_t offset, std::int64_t length) {
  std::lock_guard guard(io_lock_);
  return UnlockFileRegion(*handle_, offset, length);
}

std::int32_t TPhysicalFile::OSFailure() {
  return -static_cast<std::int32_t>(Engine().SetLastOSError());
}

}  // namespace dbe
