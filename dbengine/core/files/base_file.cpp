/*
 * Does the file bookkeeping without touching any file bytes: reads, writes and seeks only move a
 * handle's position and the size, and leave the buffers alone. Each handle has a position of its
 * own, while the size is shared, so one handle's write changes where the others meet the end.
 * Locked ranges are a separate list that reads and writes do not consult.
 */
#include "dbengine/core/files/base_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace dbe {

TBaseFile::TBaseFile(TFileEngine& engine) : engine_(engine) {}

TBaseFile::~TBaseFile() = default;

std::int64_t TBaseFile::GetSize() {
  std::lock_guard guard(io_lock_);
  return Size;
}

std::int32_t TBaseFile::CreateFile() {
  std::lock_guard guard(io_lock_);
  Size = 0;
  return AddHandle();
}

std::int32_t TBaseFile::Open() { return AddHandle(); }

std::int32_t TBaseFile::AddHandle() {
  // CreateFile already holds this lock when it calls here, which works because the lock is
  // re-entrant.
  std::lock_guard guard(io_lock_);
  const std::int32_t id = ++last_handle_id_;
  handles_.push_back({id, 0});
  return id;
}

void TBaseFile::Close(std::int32_t handle_id) {
  std::lock_guard guard(io_lock_);
  std::erase_if(handles_, [handle_id](const HandleRecord& h) { return h.id == handle_id; });
}

std::int32_t TBaseFile::Rename(const std::string& new_name) {
  std::lock_guard guard(io_lock_);
  FileName = new_name;
  return 0;
}

std::int32_t TBaseFile::Delete() { return 0; }

std::int32_t TBaseFile::Read(std::int32_t handle_id, void* /*buffer*/, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  HandleRecord* handle = FindHandle(handle_id);
  if (handle == nullptr || count < 0) return 0;
  if (handle->position < 0 || handle->position > Size) return 0;
  // Subtracting keeps the test from overflowing. With Size 100 and position 90, a count of 20
  // returns 10 and leaves the position at 100; the next read returns 0.
  if (count > Size - handle->position) {
    const auto result = static_cast<std::int32_t>(Size - handle->position);
    handle->position = Size;
    return result;
  }
  handle->position += count;
  return count;
}

std::int32_t TBaseFile::Write(std::int32_t handle_id, const void* /*buffer*/, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  HandleRecord* handle = FindHandle(handle_id);
  if (handle == nullptr) return 0;
  // A position before the start has no bytes to write to.
  if (count < 0 || handle->position < 0 ||
      handle->position > std::numeric_limits<std::int64_t>::max() - count) {
    return -1;
  }
  // Sets the size in either direction: position 50 cuts a size of 100 to 50, position 150 extends
  // it. Other handles keep their positions, and one left beyond the new end reads 0 bytes.
  if (count == 0) {
    Size = handle->position;
    return 0;
  }
  // A write that starts past the end takes the gap into the size: Size 10, position 20 and count 5
  // give 25.
  if (handle->position + count > Size) Size = handle->position + count;
  handle->position += count;
  return count;
}

bool TBaseFile::Flush(std::int32_t /*handle_id*/) { return true; }

std::int64_t TBaseFile::Seek(std::int32_t handle_id, std::uint16_t origin, std::int64_t offset) {
  std::lock_guard guard(io_lock_);
  HandleRecord* handle = FindHandle(handle_id);
  if (handle == nullptr) return 0;
  switch (origin) {
    case kFromBeginning:
      // Stored unchecked: at a negative position Read returns 0 and Write -1.
      handle->position = offset;
      break;
    case kFromCurrent:
    case kFromEnd: {
      // A target beyond the 64-bit range leaves the position where it was.
      const std::int64_t base = origin == kFromCurrent ? handle->position : Size;
      std::int64_t target;
      if (!__builtin_add_overflow(base, offset, &target)) handle->position = target;
      break;
    }
    default:
      break;
  }
  return handle->position;
}

bool TBaseFile::LockRegion(std::int64_t offset, std::int64_t length) {
  // An empty or wrapping range has no bytes to hold.
  if (length < 1 || offset > std::numeric_limits<std::int64_t>::max() - (length - 1)) return false;
  // The end is inclusive, so a range may reach the highest 64-bit offset without overflowing.
  const std::int64_t end = offset + (length - 1);
  std::lock_guard guard(region_lock_);
  // The list is sorted and free of overlaps, so only the neighbours on each side can collide. With
  // 0-9 and 20-29 held, offset 10 with length 10 fits, while length 11 ends at 20 and is refused.
  const auto at =
      std::lower_bound(regions_.begin(), regions_.end(), offset,
                       [](const Region& r, std::int64_t start) { return r.start < start; });
  if (at != regions_.end() && at->start == offset) return false;
  if (at != regions_.begin() && std::prev(at)->end >= offset) return false;
  if (at != regions_.end() && end >= at->start) return false;
  regions_.insert(at, Region{offset, end, length});
  return true;
}

bool TBaseFile::LoadHeadWord(std::uint32_t& /*word*/) { return false; }

std::int32_t TBaseFile::WriteGathered(std::int32_t handle_id,
                                      std::span<const TWritePiece> pieces) {
  // Summed in 64 bits, so that the limit is tested before the total is narrowed. No pieces at all
  // give Write a count of 0, which sets the file's end.
  std::int64_t total = 0;
  for (const TWritePiece& piece : pieces) total += piece.count;
  if (total > std::numeric_limits<std::int32_t>::max()) return -1;
  std::vector<std::uint8_t> joined(static_cast<std::size_t>(total));
  std::size_t at = 0;
  for (const TWritePiece& piece : pieces) {
    std::memcpy(joined.data() + at, piece.bytes, static_cast<std::size_t>(piece.count));
    at += static_cast<std::size_t>(piece.count);
  }
  return Write(handle_id, joined.data(), static_cast<std::int32_t>(total));
}

bool TBaseFile::ReadScattered(std::int32_t /*handle_id*/, std::span<TPositionedRead> /*reads*/) {
  return false;
}

bool TBaseFile::UnlockRegion(std::int64_t offset, std::int64_t length) {
  std::lock_guard guard(region_lock_);
  const auto at =
      std::lower_bound(regions_.begin(), regions_.end(), offset,
                       [](const Region& r, std::int64_t start) { return r.start < start; });
  if (at == regions_.end() || at->start != offset) return false;
  // A run of adjacent ranges covering exactly [offset, offset + length) goes together.
  auto end = std::next(at);
  // With 0-9 and 10-19 held, offset 0 and length 20 release both. Length 15 would end inside the
  // second range, so only the first goes, and the call still returns true.
  if (length > 1 && at->end < offset + (length - 1)) {
    const std::int64_t last = offset + (length - 1);
    std::int64_t reached = at->end;
    for (auto next = end; next != regions_.end() && next->start == reached + 1 &&
                          next->end <= last;
         ++next) {
      reached = next->end;
      if (reached == last) {
        end = std::next(next);
        break;
      }
    }
  }
  regions_.erase(at, end);
  return true;
}

std::int32_t TBaseFile::OpenCount() {
  std::lock_guard guard(io_lock_);
  return static_cast<std::int32_t>(handles_.size());
}

// The pointer goes into the vector, so adding or closing a handle may invalidate it; the lock must
// be held for as long as it is used.
TBaseFile::HandleRecord* TBaseFile::FindHandle(std::int32_t handle_id) {
  for (auto& handle : handles_) {
    if (handle.id == handle_id) return &handle;
  }
  return nullptr;
}

}  // namespace dbe
