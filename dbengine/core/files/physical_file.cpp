/*
 * Runs the engine's file operations on one operating-system handle, with the I/O lock held by each
 * public operation. Transfers take one of two paths: while position_ is known they are positioned
 * calls that advance only that number, and while it is -1 they use the handle's own position. A
 * successful seek from the start or the end makes the position known, and ForgetPosition hands it
 * back to the system. Opening and creating work on a local handle that replaces the member only on
 * success, after which the base class does its own part.
 */
#include "dbengine/core/files/physical_file.h"

#include <utility>

#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/os_file_handle.h"
#include "dbengine/core/files/os_file_primitives.h"
#include "platform/os/scattered_reads.h"
#include "platform/os/shared_file_head.h"

namespace dbe {

TPhysicalFile::TPhysicalFile(TFileEngine& engine)
    : TBaseFile(engine), handle_(std::make_unique<OSFileHandle>()) {}

// Defined here because the header only forward-declares the classes its unique_ptr members own,
// and deleting them needs the complete types.
TPhysicalFile::~TPhysicalFile() = default;

std::int64_t TPhysicalFile::GetSize() {
  std::lock_guard guard(io_lock_);
  // A failed seek returns -1, which is also the mark for an unknown position.
  position_ = SeekFileHandle(*handle_, kFromEnd, 0);
  return position_;
}

// Positioned transfers don't move the system's position, so it has to catch up before any call
// that works from it. With position_ already -1 the handle is left alone. Requires the I/O lock.
void TPhysicalFile::ForgetPosition() {
  if (position_ >= 0) SeekFileHandle(*handle_, kFromBeginning, position_);
  position_ = -1;
}

std::int32_t TPhysicalFile::CreateFile() {
  std::lock_guard guard(io_lock_);
  return TakeCreated(CreateFileHandle(FileName, Temporary, Hidden));
}

std::int32_t TPhysicalFile::CreateNewFile() {
  std::lock_guard guard(io_lock_);
  return TakeCreated(CreateNewFileHandle(FileName));
}

// On failure the present handle, mapping and position stay untouched. On success the mapping goes
// first, since it belongs to the old handle's file, and -1 leaves the position to the fresh
// handle, which starts at 0.
std::int32_t TPhysicalFile::TakeCreated(OSFileHandle&& created) {
  if (!created.IsOpen()) return OSFailure();
  head_.reset();
  *handle_ = std::move(created);
  OnNetworkFileSystem = dbe::OnNetworkFileSystem(*handle_);
  position_ = -1;
  return TBaseFile::CreateFile();
}

std::int32_t TPhysicalFile::Open() {
  std::lock_guard guard(io_lock_);
  // Later opens skip all of this and share the access and sharing settled by the first.
  if (OpenCount() == 0) {
    ReadOnlyByAttribute = false;
    const int read_only = GetFileReadOnly(FileName);
    if (read_only < 0) return OSFailure();
    if (read_only == 1) {
      ReadOnly = true;
      // Tells a file marked read-only from one that merely failed to open for writing: the
      // fallback below sets ReadOnly alone.
      ReadOnlyByAttribute = true;
    }
    OSFileHandle opened = OpenFileHandle(FileName, ReadOnly, Exclusive, Temporary, Hidden);
    if (!opened.IsOpen()) {
      // A read-only attempt has nothing weaker to fall back to. Otherwise the error reported is
      // that of the second attempt.
      if (ReadOnly) return OSFailure();
      opened = OpenFileHandle(FileName, true, Exclusive, Temporary, Hidden);
      if (!opened.IsOpen()) return OSFailure();
      ReadOnly = true;  // used read-only from now on
    }
    head_.reset();
    *handle_ = std::move(opened);
    OnNetworkFileSystem = dbe::OnNetworkFileSystem(*handle_);
    position_ = -1;
  }
  return TBaseFile::Open();
}

void TPhysicalFile::Close(std::int32_t handle_id) {
  std::lock_guard guard(io_lock_);
  // The base goes first because the count tested next must already be without this id.
  TBaseFile::Close(handle_id);
  if (OpenCount() == 0) {
    head_.reset();
    CloseFileHandle(*handle_);
    position_ = -1;
  }
}

std::int32_t TPhysicalFile::Rename(const std::string& new_name) {
  std::lock_guard guard(io_lock_);
  // The base learns the new name only once the rename on disk has succeeded.
  if (!RenameFileByName(FileName, new_name)) return OSFailure();
  return TBaseFile::Rename(new_name);
}

std::int32_t TPhysicalFile::Delete() {
  std::lock_guard guard(io_lock_);
  return DeleteFileByName(FileName) ? 0 : OSFailure();
}

std::int32_t TPhysicalFile::Read(std::int32_t /*handle_id*/, void* buffer, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  if (position_ < 0) return ReadFileHandle(*handle_, buffer, count);
  const std::int32_t got = ReadFileHandleAt(*handle_, buffer, count, position_);
  if (got < 0) {
    ForgetPosition();
    return got;
  }
  // Advances by what was really read: at 100, a request for 50 that gets 30 leaves 130.
  position_ += got;
  return got;
}

std::int32_t TPhysicalFile::Write(std::int32_t /*handle_id*/, const void* buffer,
                                  std::int32_t count) {
  std::lock_guard guard(io_lock_);
  if (count == 0) {
    head_.reset();
    // The cut is made at the handle's own position, which may lag behind position_; without this
    // step the file could end at the wrong place.
    ForgetPosition();
    return TruncateFileHandle(*handle_) ? 0 : -1;
  }
  if (position_ < 0) return WriteFileHandle(*handle_, buffer, count);
  const std::int32_t put = WriteFileHandleAt(*handle_, buffer, count, position_);
  if (put < 0) {
    ForgetPosition();
    return put;
  }
  position_ += put;
  return put;
}

std::int32_t TPhysicalFile::WriteGathered(std::int32_t handle_id,
                                          std::span<const TWritePiece> pieces) {
  std::lock_guard guard(io_lock_);
  // Without a known position the system's is brought up to date by a plain write.
  if (position_ < 0) return TBaseFile::WriteGathered(handle_id, pieces);
  const std::int32_t put = WriteFileHandleGatheredAt(*handle_, pieces, position_);
  if (put < 0) {
    ForgetPosition();
    return put;
  }
  position_ += put;
  return put;
}

bool TPhysicalFile::Flush(std::int32_t /*handle_id*/) {
  std::lock_guard guard(io_lock_);
  return FlushFileHandle(*handle_);
}

std::int64_t TPhysicalFile::Seek(std::int32_t /*handle_id*/, std::uint16_t origin,
                                 std::int64_t offset) {
  std::lock_guard guard(io_lock_);
  // From the start, or from a known position, nothing needs the operating system yet.
  if (handle_->IsOpen()) {
    // Accepted without asking the system, even past the end of the file.
    if (origin == kFromBeginning && offset >= 0) return position_ = offset;
    // From 100, an offset of -30 gives 70, while -150 would land before the start and is left to
    // the system to refuse.
    if (origin == kFromCurrent && position_ >= 0 && position_ + offset >= 0) {
      return position_ += offset;
    }
    // The end does not depend on the system's position: it needs no bringing up to date first,
    // and the one found is known from then on (a commit asks each file's size).
    if (origin == kFromEnd) {
      const std::int64_t end = SeekFileHandle(*handle_, origin, offset);
      if (end >= 0) return position_ = end;
    }
  }
  // Reached with a closed handle, an unknown position under a relative move, a target before the
  // start or a failed seek to the end. A relative move counts from the system's position, so that
  // is set first; position_ stays -1 afterwards.
  ForgetPosition();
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

// On false the word is not set, and the caller has to get it another way.
bool TPhysicalFile::LoadHeadWord(std::uint32_t& word) {
  constexpr std::size_t kWordBytes = 4;
  std::lock_guard guard(io_lock_);
  // A network file system's client may show a mapped page another host has since changed, even
  // after a lock: there the word is read from the file.
  if (!handle_->IsOpen() || OnNetworkFileSystem) return false;
  // A file too short to map is looked at again next time: it may have grown.
  if (head_ == nullptr || !head_->Mapped()) {
    head_ = std::make_unique<os::SharedFileHead>(handle_->Descriptor(), kWordBytes);
    if (!head_->Mapped()) return false;
  }
  word = head_->LoadUInt32LE(0);
  return true;
}

bool TPhysicalFile::StillNamed() {
  std::lock_guard guard(io_lock_);
  return FileHandleStillNamed(*handle_);
}

std::optional<os::FileIdentity> TPhysicalFile::OSFileIdentity() {
  std::lock_guard guard(io_lock_);
  if (!handle_->IsOpen()) return std::nullopt;
  return handle_->Identity();
}

// False means that none of the reads was attempted. The reads carry their own offsets, so the
// shared position is neither used nor moved.
bool TPhysicalFile::ReadScattered(std::int32_t /*handle_id*/, std::span<TPositionedRead> reads) {
  std::lock_guard guard(io_lock_);
  if (!handle_->IsOpen() || OnNetworkFileSystem || scattered_refused_) return false;
  if (scattered_ == nullptr) scattered_ = std::make_unique<os::ScatteredReader>();
  if (!scattered_->Batched()) {
    scattered_.reset();
    // Remembered for the life of the object, so later calls don't try to set up a ring again.
    scattered_refused_ = true;
    return false;
  }
  scattered_->Read(handle_->Descriptor(), reads);
  return true;
}

std::int32_t TPhysicalFile::OSFailure() {
  // Must follow the failed call directly, before another call can change errno. The negative sign
  // keeps failures apart from the 0 that means success.
  return -static_cast<std::int32_t>(Engine().SetLastOSError());
}

}  // namespace dbe
