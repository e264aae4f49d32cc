// Undoing a flush of the buffered file. A commit writes a table's files one after the other; when
// a later one fails (a full disk), the earlier ones must not keep records that point at BLOB
// blocks or index pages never written. So while the commit runs, each write first reads the bytes
// it is about to cover, and an undo writes them back and cuts the file to its old size. Writes
// over a file's old bytes never need new room, so the undo succeeds where the commit did not.
#include <algorithm>
#include <iterator>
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
  Bytes.clear();
  if (Bytes.capacity() > kKeptUndoBytes) Bytes.shrink_to_fit();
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
      const TWriteUndoLog::TKept kept{log.Bytes.size(), static_cast<std::size_t>(gap_end - from)};
      log.Bytes.resize(kept.At + kept.Length);
      try {
        Seek(TBaseFile::kFromBeginning, from);
        ReadBuffer(log.Bytes.data() + kept.At, static_cast<std::int32_t>(kept.Length), false);
        log.Before.emplace_hint(next, from, kept);
      } catch (...) {
        log.Bytes.resize(kept.At);
        throw;
      }
    }
    if (next == log.Before.end()) break;
    from = next->first + static_cast<std::int64_t>(next->second.Length);
    ++next;
  }
  Seek(TBaseFile::kFromBeginning, position);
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
