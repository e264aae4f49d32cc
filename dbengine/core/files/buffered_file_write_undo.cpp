// Undoing a flush of the buffered file. A commit writes a table's files one after the other; when
// a later one fails (a full disk), the earlier ones must not keep records that point at BLOB
// blocks or index pages never written. So while the commit runs, each write first reads the bytes
// it is about to cover, and an undo writes them back and cuts the file to its old size. Writes
// over a file's old bytes never need new room, so the undo succeeds where the commit did not.
// Most of what a commit overwrites was written by the commit before it (the same index pages
// again and again); those bytes come from the images the flushes keep, not from the disk.
#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/buffered_file.h"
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
  if (Bytes.size() > kKeptUndoBytes) {
    Bytes.clear();
    Bytes.shrink_to_fit();
  }
  Written.clear();
}

void TBufferedFile::BeginWriteUndo() {
  if (write_undo_ != nullptr) return;
  std::unique_ptr<TWriteUndoLog> log =
      idle_write_undo_ != nullptr ? std::move(idle_write_undo_) : std::make_unique<TWriteUndoLog>();
  log->SizeBefore = GetSize();
  SaveHeaderState(log->Header);
  write_undo_ = std::move(log);
}

void TBufferedFile::DropWriteUndo() {
  if (write_undo_ == nullptr) return;
  write_undo_->Reset();
  idle_write_undo_ = std::move(write_undo_);
}

void TBufferedFile::KeepOverwrittenBytes(std::int32_t count) {
  TWriteUndoLog& log = *write_undo_;
  TFileIOGuard io(*this);
  const std::int64_t position = Seek(TBaseFile::kFromCurrent, 0);
  const std::int64_t end =
      std::min(count == 0 ? log.SizeBefore : position + count, log.SizeBefore);
  if (position >= end) return;
  // Only the gaps between ranges already kept: those hold the bytes from before the flush.
  std::int64_t from = position;
  auto next = log.Before.upper_bound(from);
  if (next != log.Before.begin()) {
    const auto& [offset, kept] = *std::prev(next);
    from = std::max(from, offset + static_cast<std::int64_t>(kept.Length));
  }
  while (from < end) {
    const std::int64_t gap_end = next == log.Before.end() ? end : std::min(end, next->first);
    if (from < gap_end) {
      const TWriteUndoLog::TKept kept{log.Used, static_cast<std::size_t>(gap_end - from)};
      // Bytes only grows: its room past Used is overwritten, never cleared first.
      if (log.Bytes.size() < kept.At + kept.Length) log.Bytes.resize(kept.At + kept.Length);
      TakeFileBytes(from, std::span(log.Bytes).subspan(kept.At, kept.Length));
      log.Before.emplace_hint(next, from, kept);
      log.Used += kept.Length;
    }
    if (next == log.Before.end()) break;
    from = next->first + static_cast<std::int64_t>(next->second.Length);
    ++next;
  }
  Seek(TBaseFile::kFromBeginning, position);
}

void TBufferedFile::TakeFileBytes(std::int64_t from, std::span<std::uint8_t> bytes) {
  const auto read = [this](std::int64_t at, std::span<std::uint8_t> part) {
    if (part.empty()) return;
    Seek(TBaseFile::kFromBeginning, at);
    ReadBuffer(part.data(), static_cast<std::int32_t>(part.size()), false);
  };
  const std::int64_t data_offset = GetDataOffset();
  const std::int64_t size = GetBufferSize();
  if (written_images_.Empty() || size <= 0 ||
      static_cast<std::size_t>(size) != written_images_.ImageBytes() ||
      from + static_cast<std::int64_t>(bytes.size()) <= data_offset) {
    read(from, bytes);
    return;
  }
  // Buffer by buffer; what no image holds is read in runs as long as the gaps between images.
  const std::int64_t end = from + static_cast<std::int64_t>(bytes.size());
  std::int64_t unread = from;  // start of the range still to be read
  std::int64_t at = std::max(from, data_offset);
  while (at < end) {
    const std::int64_t index = (at - data_offset) / size;
    const std::int64_t buffer_start = data_offset + index * size;
    const std::int64_t piece_end = std::min(end, buffer_start + size);
    const std::uint8_t* image = index < INT32_MAX
                                    ? written_images_.Find(static_cast<std::int32_t>(index + 1))
                                    : nullptr;
    if (image != nullptr) {
      read(unread, bytes.subspan(static_cast<std::size_t>(unread - from),
                                 static_cast<std::size_t>(at - unread)));
      std::copy(image + (at - buffer_start), image + (piece_end - buffer_start),
                bytes.begin() + (at - from));
      unread = piece_end;
    }
    at = piece_end;
  }
  read(unread, bytes.subspan(static_cast<std::size_t>(unread - from)));
}

void TBufferedFile::ForgetWrittenImages(std::int32_t count) {
  if (written_images_.Empty()) return;
  const std::int64_t position = Seek(TBaseFile::kFromCurrent, 0);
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
  const std::int64_t end = position + count;
  if (count == 0) {
    written_images_.Forget(number_at(std::max(position, data_offset)), INT32_MAX);
  } else if (end > data_offset) {
    // Up to the buffer that holds the last byte written, included.
    written_images_.Forget(number_at(std::max(position, data_offset)), number_at(end - 1) + 1);
  }
}

void TBufferedFile::NoteWrittenRun(std::span<TBuffer* const> run) {
  if (write_undo_ == nullptr) return;
  for (const TBuffer* buffer : run) write_undo_->Written.push_back(buffer->Number);
}

bool TBufferedFile::UndoWrites() noexcept {
  if (write_undo_ == nullptr) return true;
  // Taken out first: the undo's own writes keep nothing.
  const std::unique_ptr<TWriteUndoLog> log = std::move(write_undo_);
  DropReadAreas();
  written_images_.Clear();  // the file holds the bytes from before the flush again
  bool restored = true;
  try {
    TFileIOGuard io(*this);
    for (const auto& [offset, kept] : log->Before) {
      Seek(TBaseFile::kFromBeginning, offset);
      TEngineFile::WriteBuffer(log->Bytes.data() + kept.At,
                               static_cast<std::int32_t>(kept.Length));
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
