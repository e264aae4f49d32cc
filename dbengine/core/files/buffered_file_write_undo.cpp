// Undoing a flush of the buffered file. A commit writes a table's files one after the other; when
// a later one fails (a full disk), the earlier ones must not keep records that point at BLOB
// blocks or index pages never written. So while the commit runs, each write first reads the bytes
// it is about to cover, and an undo writes them back and cuts the file to its old size. Writes
// over a file's old bytes never need new room, so the undo succeeds where the commit did not.
// Most of what a commit overwrites was written by the commit before it (the same index pages
// and the headers again and again) or read since the transaction began (the pages a statement
// changes, the records a walk changed); those bytes come from the images the flushes and the
// transaction's reads keep, the head this process wrote and the read area (left where they lie
// until the undo ends or the next read), not from the disk.
#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/files/write_undo_log.h"

namespace dbe {
namespace {

// Room of kept bytes a finished flush leaves for the next one; more is freed.
constexpr std::size_t kKeptUndoBytes = 1 << 20;

}  // namespace

void TWriteUndoLog::Reset() {
  SizeBefore = 0;
  Before.clear();
  Used = 0;
  if (Room > kKeptUndoBytes) {
    Bytes.reset();
    Room = 0;
  }
  Written.clear();
}

std::span<std::uint8_t> TWriteUndoLog::RoomFor(std::size_t length) {
  if (Room - Used < length) {
    const std::size_t room = std::max(Used + length, 2 * Room);
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    std::copy_n(Bytes.get(), Used, grown.get());
    Bytes = std::move(grown);
    Room = room;
  }
  return {Bytes.get() + Used, length};
}

void TBufferedFile::BeginWriteUndo() {
  if (write_undo_ != nullptr) return;
  std::unique_ptr<TWriteUndoLog> log =
      idle_write_undo_ != nullptr ? std::move(idle_write_undo_) : std::make_unique<TWriteUndoLog>();
  log->SizeBefore = GetSize();
  SaveHeaderState(log->Header);
  write_undo_ = std::move(log);
}

void TBufferedFile::GiveBackHandedImages(const TWriteUndoLog& log) noexcept {
  if (written_images_.HandedOver() == 0) return;
  for (const TWriteUndoLog::TKept& kept : log.Before) {
    if (!kept.Lent) written_images_.GiveBack(kept.Image);
  }
}

void TBufferedFile::TakeBackLentArea() {
  if (!area_lent_) return;
  if (write_undo_ != nullptr) {
    TWriteUndoLog& log = *write_undo_;
    for (TWriteUndoLog::TKept& kept : log.Before) {
      if (!kept.Lent) continue;
      const std::span<std::uint8_t> room = log.RoomFor(kept.Length);
      std::copy_n(kept.Image, kept.Length, room.begin());
      kept.At = log.Used;
      kept.Image = nullptr;
      kept.Lent = false;
      log.Used += kept.Length;
    }
  }
  area_lent_ = false;
}

void TBufferedFile::DropWriteUndo() {
  // The appended images the flush wrote stand on the file now.
  if (appended_written_) ForgetAppended();
  if (write_undo_ == nullptr) return;
  GiveBackHandedImages(*write_undo_);
  write_undo_->Reset();
  idle_write_undo_ = std::move(write_undo_);
  area_lent_ = false;
}

void TBufferedFile::KeepOverwrittenBytes(std::int32_t count) {
  TWriteUndoLog& log = *write_undo_;
  TFileIOGuard io(*this);
  const std::int64_t position = Seek(TBaseFile::kFromCurrent, 0);
  const std::int64_t end =
      std::min(count == 0 ? log.SizeBefore : position + count, log.SizeBefore);
  if (position >= end) return;
  std::vector<TWriteUndoLog::TKept>& before = log.Before;
  // Only the gaps between ranges already kept: those hold the bytes from before the flush.
  std::int64_t from = position;
  auto next = static_cast<std::size_t>(
      std::ranges::upper_bound(before, from, {}, &TWriteUndoLog::TKept::Offset) - before.begin());
  if (next > 0) from = std::max(from, before[next - 1].End());
  while (from < end) {
    const std::int64_t gap_end = next == before.size() ? end : std::min(end, before[next].Offset);
    while (from < gap_end) {
      // A whole buffer whose written image is known goes over as that image, uncopied: the
      // write is about to give the buffer its next image, which is kept in other room.
      std::int64_t piece_end = gap_end;
      TWriteUndoLog::TKept kept{from, log.Used, 0, ImageToHandOver(from, piece_end)};
      if (kept.Image == nullptr) {
        kept.Image = LendReadArea(from, piece_end);
        kept.Lent = kept.Image != nullptr;
      }
      kept.Length = static_cast<std::size_t>(piece_end - from);
      try {
        if (kept.Image == nullptr) TakeFileBytes(from, log.RoomFor(kept.Length));
        before.insert(before.begin() + static_cast<std::ptrdiff_t>(next), kept);
      } catch (...) {
        if (!kept.Lent) written_images_.GiveBack(kept.Image);
        throw;
      }
      if (kept.Image == nullptr) log.Used += kept.Length;
      ++next;
      from = piece_end;
    }
    if (next == before.size()) break;
    from = before[next].End();
    ++next;
  }
  Seek(TBaseFile::kFromBeginning, position);
}

const std::uint8_t* TBufferedFile::LendReadArea(std::int64_t from, std::int64_t& to) {
  if (from >= area_known_from_ && from < area_known_to_) {
    // The bytes a walk has just read, as they lie in the area: no copy.
    to = std::min(to, area_known_to_);
    area_lent_ = true;
    return read_area_.data() + (from - area_origin_);
  }
  if (area_known_from_ > from && area_known_from_ < to && area_known_from_ < area_known_to_) {
    to = area_known_from_;
  }
  return nullptr;
}

const std::uint8_t* TBufferedFile::ImageToHandOver(std::int64_t from, std::int64_t& to) {
  const std::int64_t size = GetBufferSize();
  if (written_images_.Empty() || size <= 0 ||
      static_cast<std::size_t>(size) != written_images_.ImageBytes()) {
    return nullptr;
  }
  const std::int64_t data_offset = GetDataOffset();
  if (to <= data_offset) return nullptr;
  // The first buffer that starts at or after from.
  std::int64_t start = std::max(from, data_offset);
  start = data_offset + (start - data_offset + size - 1) / size * size;
  for (; start + size <= to; start += size) {
    const std::int64_t number = (start - data_offset) / size + 1;
    if (number > INT32_MAX) break;
    const auto n = static_cast<std::int32_t>(number);
    if (start == from) {
      if (const std::uint8_t* image = written_images_.HandOver(n)) {
        to = start + size;
        return image;
      }
    } else if (written_images_.Find(n) != nullptr) {
      to = start;  // the bytes before it are kept as they come
      return nullptr;
    }
  }
  return nullptr;
}

void TBufferedFile::TakeFileBytes(std::int64_t from, std::span<std::uint8_t> bytes) {
  const auto read = [&](std::int64_t at, std::int64_t to) {
    if (at >= to) return;
    Seek(TBaseFile::kFromBeginning, at);
    ReadBuffer(bytes.data() + (at - from), static_cast<std::int32_t>(to - at), false);
  };
  // What is not known is read in runs as long as the gaps between known pieces.
  const std::int64_t end = from + static_cast<std::int64_t>(bytes.size());
  std::int64_t unread = from;  // start of the range still to be read
  std::int64_t at = from;
  while (at < end) {
    const TKnownBytes known = KnownFileBytes(at, end);
    if (known.Bytes != nullptr) {
      read(unread, at);
      std::copy(known.Bytes, known.Bytes + (known.End - at), bytes.begin() + (at - from));
      unread = known.End;
    }
    at = known.End;
  }
  read(unread, end);
}

TBufferedFile::TKnownBytes TBufferedFile::KnownFileBytes(std::int64_t at, std::int64_t end) {
  const auto head_end = static_cast<std::int64_t>(known_head_.size());
  if (at < head_end) return {known_head_.data() + at, std::min(end, head_end)};
  if (at >= area_known_from_ && at < area_known_to_) {
    return {read_area_.data() + (at - area_origin_), std::min(end, area_known_to_)};
  }
  std::int64_t next = end;
  if (area_known_from_ > at && area_known_from_ < area_known_to_) {
    next = std::min(next, area_known_from_);
  }
  const std::int64_t size = GetBufferSize();
  if (written_images_.Empty() || size <= 0 ||
      static_cast<std::size_t>(size) != written_images_.ImageBytes()) {
    return {nullptr, next};
  }
  const std::int64_t data_offset = GetDataOffset();
  if (at < data_offset) return {nullptr, std::min(next, data_offset)};
  const std::int64_t index = (at - data_offset) / size;
  const std::int64_t buffer_start = data_offset + index * size;
  const std::int64_t buffer_end = std::min(end, buffer_start + size);
  if (index < INT32_MAX) {
    if (const std::uint8_t* image = written_images_.Find(static_cast<std::int32_t>(index + 1))) {
      return {image + (at - buffer_start), buffer_end};
    }
  }
  return {nullptr, std::min(next, buffer_end)};
}

void TBufferedFile::KeepReadImages(std::int32_t first, std::int32_t count) {
  if (!Table.InTransaction || count <= 0 || LoadsChangeReadArea() || !KeepsWrittenImages()) {
    return;
  }
  const std::int64_t size = GetBufferSize();
  const std::int64_t data_offset = GetDataOffset();
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t number = first + i;
      if (written_images_.Find(number) != nullptr) continue;
      const std::int64_t at = data_offset + std::int64_t{number - 1} * size;
      if (at < area_known_from_ || at + size > area_known_to_) continue;
      written_images_.Keep(number, std::span<const std::uint8_t>(
                                       read_area_.data() + (at - area_origin_),
                                       static_cast<std::size_t>(size)));
    }
  } catch (const std::bad_alloc&) {
    // The images only spare reads and writes: without room the read stands as it is.
  }
}

void TBufferedFile::ForgetOverwrittenBytes(std::int64_t position, std::int32_t count) {
  const std::int64_t end = count == 0 ? INT64_MAX : position + count;
  if (position < static_cast<std::int64_t>(known_head_.size()) && end > 0) {
    known_head_.resize(static_cast<std::size_t>(std::max<std::int64_t>(position, 0)));
  }
  if (position < area_known_to_ && end > area_known_from_) {
    // The longer side the write leaves stays known (none: the range becomes empty).
    const std::int64_t before = position - area_known_from_;
    const std::int64_t after = area_known_to_ - end;
    if (before >= after) {
      area_known_to_ = area_known_from_ + std::max<std::int64_t>(before, 0);
    } else {
      area_known_from_ = end;
    }
  }
  if (written_images_.Empty()) return;
  const std::int64_t data_offset = GetDataOffset();
  const std::int64_t size = GetBufferSize();
  if (size <= 0) {
    written_images_.Clear();
    return;
  }
  const auto number_at = [&](std::int64_t offset) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>((offset - data_offset) / size + 1, 1, INT32_MAX));
  };
  if (count == 0) {
    written_images_.Forget(number_at(std::max(position, data_offset)), INT32_MAX);
  } else if (end > data_offset) {
    // Up to the buffer that holds the last byte written, included.
    written_images_.Forget(number_at(std::max(position, data_offset)), number_at(end - 1) + 1);
  }
}

void TBufferedFile::ForgetFileBytes() {
  written_images_.Clear();
  known_head_.clear();
  ForgetReadAreaBytes();
}

void TBufferedFile::NoteHeadBytes(std::int64_t position, const void* bytes,
                                  std::int32_t count) {
  const auto head_end = static_cast<std::int64_t>(known_head_.size());
  if (count <= 0 || bytes == nullptr || position > head_end ||
      position + count > GetDataOffset()) {
    return;
  }
  known_head_.resize(static_cast<std::size_t>(std::max(head_end, position + count)));
  std::copy_n(static_cast<const std::uint8_t*>(bytes), count, known_head_.begin() + position);
}

void TBufferedFile::NoteWrittenRun(std::span<const TQueuedBuffer> run) {
  if (write_undo_ == nullptr) return;
  // Sized once: a run of records is hundreds long.
  std::vector<std::int32_t>& written = write_undo_->Written;
  const std::size_t at = written.size();
  written.resize(at + run.size());
  for (std::size_t i = 0; i < run.size(); ++i) written[at + i] = run[i].Number;
}

bool TBufferedFile::UndoWrites() noexcept {
  if (write_undo_ == nullptr) return true;
  // Taken out first: the undo's own writes keep nothing.
  const std::unique_ptr<TWriteUndoLog> log = std::move(write_undo_);
  DropReadAreas();
  ForgetFileBytes();  // the file holds the bytes from before the flush again
  bool restored = true;
  try {
    TFileIOGuard io(*this);
    for (const TWriteUndoLog::TKept& kept : log->Before) {
      Seek(TBaseFile::kFromBeginning, kept.Offset);
      TEngineFile::WriteBuffer(log->BytesOf(kept), static_cast<std::int32_t>(kept.Length));
    }
    if (GetSize() > log->SizeBefore) {
      Seek(TBaseFile::kFromBeginning, log->SizeBefore);
      TEngineFile::WriteBuffer(nullptr, 0);
    }
  } catch (...) {
    restored = false;
  }
  if (restored && !log->Before.empty()) {
    try {
      FlushOS();  // the flush may have asked for its new bytes on disk already
    } catch (...) {
      // The old bytes are in the system's cache; a crash before it writes them is not covered.
    }
  }
  GiveBackHandedImages(*log);
  area_lent_ = false;
  appended_written_ = false;  // the file no longer holds the appended images: written again
  try {
    RestoreHeaderState(log->Header);
    for (const std::int32_t number : log->Written) {
      if (TBuffer* buffer = FindCached(number)) {
        buffer->Modified = true;
        SetQueued(buffer, true);
      }
    }
  } catch (...) {
    // Only an allocation can fail here.
  }
  return restored;
}

}  // namespace dbe
