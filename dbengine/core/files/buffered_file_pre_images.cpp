// The buffered file's pre-images: what one write operation needs to undo itself when it fails
// part-way (an operating-system error, a full disk). A buffer's pre-image is taken when the
// operation first gets it, before the caller can change it, so the copy holds what the cache held
// then (an exclusive cursor's earlier, still unwritten changes included). Writes of the operation
// are noted: those buffers are written back with their pre-images, the file is cut back to its
// size before the operation, and a header written meanwhile is written again.
#include <algorithm>
#include <span>
#include <vector>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/files/pre_image_log.h"

namespace dbe {
namespace {

// An exact copy: AssignState brings the descendant's own fields (a page's header, a block's),
// and the data goes once, as far as the buffer has it in use (for most, all it has room for;
// for an index page, its entries). Room the copy has beyond a whole buffer is zeroed, as a
// buffer's new room is.
void CopyBuffer(TBuffer& to, const TBuffer& from, std::int32_t offset = 0,
                std::int32_t end = TPreImage::kToEnd) {
  to.CopyDataFrom(from, offset, end);
  to.AssignState(from);
  to.DataSize = from.DataSize;
}

// The log a write operation begins with. Every row write begins one: the last log, emptied,
// comes back with the room of its lists.
std::unique_ptr<TPreImageLog> TakeIdleLog(std::unique_ptr<TPreImageLog>& idle) {
  if (idle != nullptr) return std::move(idle);
  return std::make_unique<TPreImageLog>();
}

}  // namespace

void TPreImageLog::Reset() {
  for (const TPreImage& entry : Entries) Held.Clear(entry.Number);
  for (const TBytesImage& bytes : KeptBytes) Held.Clear(bytes.Number);
  for (const TInsertedEntry& inserted : InsertedEntries) Held.Clear(inserted.Number);
  Held.AllCleared();
  Entries.clear();
  KeptBytes.clear();
  InsertedEntries.clear();
  SizeBefore = -1;
  KeptEnd = 0;
  HeaderWritten = false;
  WritingRun = false;
  KeepsNothing = false;
}

void TPreImageLog::Add(std::int32_t number, std::unique_ptr<TBuffer> image, bool queued,
                       std::int32_t from, std::int32_t to) {
  // Built in place, field by field as AddBytes does: a temporary would be moved in and
  // destroyed at every buffer an operation takes.
  TPreImage& entry = Entries.emplace_back();
  entry.Number = number;
  entry.Image = std::move(image);
  entry.Queued = queued;
  entry.From = from;
  entry.To = to;
  // Only once the entry is in: Reset clears the marks of the entries.
  MarkHeld(number, entry.Whole() ? kHeldEntry : kHeldPart);
}

void TPreImageLog::Widen(TPreImage& entry, std::int32_t from, std::int32_t to) {
  entry.From = from;
  entry.To = to;
  MarkHeld(entry.Number, entry.Whole() ? kHeldEntry : kHeldPart);
}

const TBytesImage& TPreImageLog::FindBytes(std::int32_t number) const {
  return *std::ranges::find(KeptBytes, number, &TBytesImage::Number);
}

void TPreImageLog::ForgetBytes(std::int32_t number) {
  std::erase_if(KeptBytes, [number](const TBytesImage& bytes) { return bytes.Number == number; });
}

void TPreImageLog::AddInsert(std::int32_t number, std::int32_t entry, std::uint64_t saved,
                             bool modified, bool queued) {
  TInsertedEntry& inserted = InsertedEntries.emplace_back();
  inserted.Number = number;
  inserted.Entry = entry;
  inserted.Saved = saved;
  inserted.Modified = modified;
  inserted.Queued = queued;
  MarkHeld(number, kHeldInsert);
}

const TInsertedEntry& TPreImageLog::FindInsert(std::int32_t number) const {
  return *std::ranges::find(InsertedEntries, number, &TInsertedEntry::Number);
}

void TPreImageLog::ForgetInsert(std::int32_t number) {
  std::erase_if(InsertedEntries,
                [number](const TInsertedEntry& inserted) { return inserted.Number == number; });
}

TPreImage* TPreImageLog::Find(std::int32_t number) {
  if (!Holds(number)) return nullptr;
  // The latest entries first: a write that reaches disk is mostly of buffers just taken.
  const auto found = std::find_if(Entries.rbegin(), Entries.rend(), [number](const TPreImage& e) {
    return e.Number == number;
  });
  return found == Entries.rend() ? nullptr : &*found;
}

std::vector<TPreImage*> TPreImageLog::InNumberOrder() {
  std::vector<TPreImage*> ordered;
  ordered.reserve(Entries.size());
  for (TPreImage& entry : Entries) ordered.push_back(&entry);
  std::ranges::sort(ordered, {}, &TPreImage::Number);
  return ordered;
}

void TBufferedFile::BeginPreImages() {
  pre_images_ = TakeIdleLog(idle_pre_images_);
  SaveHeaderState(pre_images_->Header);
}

void TBufferedFile::BeginPreImagesKeepingNothing() {
  pre_images_ = TakeIdleLog(idle_pre_images_);
  pre_images_->KeepsNothing = true;  // no header state either: the transaction rereads the header
}

void TBufferedFile::CommitPreImages() {
  if (pre_images_ == nullptr) return;
  // The last copy taken is given first: the next operation of a run of row writes mostly gets
  // the same buffers in the same order, and so takes back each one's own copy, which fits.
  std::vector<TPreImage>& entries = pre_images_->Entries;
  std::size_t copies = 0;
  for (const TPreImage& entry : entries) copies += entry.Image != nullptr ? 1 : 0;
  spares_.MakeRoomFor(copies);
  // An operation that only added buffers (a row's new record) has nothing to hand over.
  for (std::size_t i = entries.size(); copies > 0 && i-- > 0;) {
    if (entries[i].Image == nullptr) continue;
    const std::int32_t room = entries[i].Image->Allocated();
    spares_.Give(room, std::move(entries[i].Image));
    --copies;
  }
  pre_images_->Reset();
  idle_pre_images_ = std::move(pre_images_);
}

void TBufferedFile::KeepPreImage(const TBuffer& buffer, std::int32_t from, std::int32_t to) {
  if (pre_images_ == nullptr || pre_images_->HoldsWhole(buffer.Number)) return;
  if (pre_images_->HoldsInsert(buffer.Number)) {
    // Changed once more: the whole copy, as the buffer was before its insert, answers all.
    ImageInsertedEntry(buffer);
    return;
  }
  if (pre_images_->HoldsPart(buffer.Number)) {
    // The bytes outside the part copy are still the buffer's as the operation found them, as
    // far as the copy had bytes in use: past them the buffer's are new.
    TPreImage& entry = *pre_images_->Find(buffer.Number);
    if (from >= entry.From && to <= entry.To) return;  // held already
    // A change outside the part makes the copy whole: an operation that comes back to a
    // buffer mostly keeps coming back, and a whole copy answers every later ask at once.
    TBuffer& image = *entry.Image;
    const std::int32_t in_use = std::min(image.BytesInUse(), image.Allocated());
    const std::int32_t held_to = std::min(entry.To, in_use);
    std::copy(buffer.Data(), buffer.Data() + entry.From, image.Data());
    if (held_to < in_use) {
      std::copy(buffer.Data() + held_to, buffer.Data() + in_use, image.Data() + held_to);
    }
    pre_images_->Widen(entry, 0, TPreImage::kToEnd);
    return;
  }
  const bool had_bytes = pre_images_->HoldsBytes(buffer.Number);
  if (had_bytes) {
    from = 0;
    to = TPreImage::kToEnd;
  }
  // A spare with room enough for what the copy carries (index pages grow with their entries)
  // saves the allocation.
  const std::int32_t in_use = std::min(buffer.BytesInUse(), buffer.Allocated());
  if (to >= in_use) to = TPreImage::kToEnd;
  std::unique_ptr<TBuffer> image = SpareOrNewBuffer(in_use);
  CopyBuffer(*image, buffer, from, to);
  bool queued = buffer.Queued;
  if (had_bytes) {
    // Changed by a few bytes already: the copy takes them back, and the flags from before.
    const TBytesImage& bytes = pre_images_->FindBytes(buffer.Number);
    image->RestoreBytes(bytes.Offset,
                        std::span(bytes.Bytes).first(static_cast<std::size_t>(bytes.Size)));
    image->Modified = bytes.Modified;
    queued = bytes.Queued;
  }
  pre_images_->Add(buffer.Number, std::move(image), queued, from, to);
  if (had_bytes) pre_images_->ForgetBytes(buffer.Number);
}

void TBufferedFile::ImageInsertedEntry(const TBuffer& buffer) {
  const TInsertedEntry inserted = pre_images_->FindInsert(buffer.Number);
  const std::int32_t in_use = std::min(buffer.BytesInUse(), buffer.Allocated());
  std::unique_ptr<TBuffer> image = SpareOrNewBuffer(in_use);
  CopyBuffer(*image, buffer);
  image->TakeBackEntry(inserted.Entry, inserted.Saved);
  image->Modified = inserted.Modified;
  pre_images_->Add(buffer.Number, std::move(image), inserted.Queued);
  pre_images_->ForgetInsert(buffer.Number);
}

bool TBufferedFile::KeepEntryInsert(const TBuffer& buffer, std::int32_t entry,
                                    std::uint64_t saved) {
  if (pre_images_ == nullptr || pre_images_->HoldsWhole(buffer.Number)) return true;
  if (pre_images_->HeldMark(buffer.Number) != 0) return false;
  pre_images_->AddInsert(buffer.Number, entry, saved, buffer.Modified, buffer.Queued);
  return true;
}

void TBufferedFile::KeepImage(const TBuffer& buffer) {
  if (pre_images_ != nullptr && !pre_images_->HoldsWhole(buffer.Number)) KeepPreImage(buffer);
}

void TBufferedFile::KeepImageRange(const TBuffer& buffer, std::int32_t from, std::int32_t to) {
  if (pre_images_ != nullptr && !pre_images_->HoldsWhole(buffer.Number)) {
    from = std::clamp(from, 0, buffer.BytesInUse());
    KeepPreImage(buffer, from, std::max(from, to));
  }
}

void TBufferedFile::KeepBytes(const TBuffer& buffer, std::int32_t offset, std::int32_t size) {
  // Read once: the byte stores below could alias the member for the compiler.
  TPreImageLog* const log = pre_images_.get();
  if (log == nullptr || log->KeepsNothing) return;
  const std::uint8_t held = log->HeldMark(buffer.Number);
  if (held == TPreImageLog::kHeldEntry) return;
  // The common ask first: a buffer the operation has not changed yet (a count on a row write's
  // way down).
  if (held == 0 && size >= 1 && static_cast<std::size_t>(size) <= TBytesImage::kMaxBytes &&
      offset >= 0 && offset + size <= buffer.BytesInUse()) {
    log->AddBytes(buffer.Number, buffer.Data() + offset, offset, size, buffer.Modified,
                  buffer.Queued);
    return;
  }
  if (held == TPreImageLog::kHeldBytes && log->KeptBytes.back().Number == buffer.Number) {
    // The buffer of the last bytes kept, changed again inside them (a second key down the same
    // way steps the same count): the kept bytes undo both changes.
    const TBytesImage& kept = log->KeptBytes.back();
    if (offset >= kept.Offset && offset + size <= kept.Offset + kept.Size) return;
  }
  // One kept change per buffer: a second one elsewhere, or one the bytes cannot hold, takes the
  // copy.
  KeepPreImage(buffer);
}

void TBufferedFile::ImageBuffersWithKeptBytes() {
  if (pre_images_ == nullptr) return;
  for (TPreImage& entry : pre_images_->Entries) {
    if (entry.Whole()) continue;
    // Not cached: it left clean, so unchanged, and the disk holds it as it was.
    if (const TBuffer* buffer = FindCached(entry.Number)) KeepPreImage(*buffer);
  }
  while (!pre_images_->InsertedEntries.empty()) {
    const std::int32_t number = pre_images_->InsertedEntries.back().Number;
    if (const TBuffer* buffer = FindCached(number)) {
      ImageInsertedEntry(*buffer);
    } else {
      pre_images_->ForgetInsert(number);  // gone unwritten: the disk holds it as it was
      pre_images_->Held.Clear(number);
    }
  }
  while (!pre_images_->KeptBytes.empty()) {
    const std::int32_t number = pre_images_->KeptBytes.back().Number;
    if (const TBuffer* buffer = FindCached(number)) {
      KeepPreImage(*buffer);
    } else {
      pre_images_->ForgetBytes(number);  // gone unwritten: the disk holds it as it was
      pre_images_->Held.Clear(number);
    }
  }
}

void TBufferedFile::KeepNewBufferNote(std::int32_t number) {
  if (pre_images_ != nullptr && !pre_images_->Holds(number)) {
    pre_images_->Add(number, nullptr, false);
  }
}

void TBufferedFile::NoteRunWrite(std::span<const TQueuedBuffer> run) {
  if (pre_images_ == nullptr) return;
  pre_images_->WritingRun = true;
  const std::int64_t size = GetBufferSize();
  for (const TQueuedBuffer& queued : run) {
    const TBuffer* const buffer = queued.Buffer;
    // A buffer about to reach the disk needs a whole copy to be written back from.
    if (pre_images_->HoldsBytes(buffer->Number) || pre_images_->HoldsPart(buffer->Number) ||
        pre_images_->HoldsInsert(buffer->Number)) {
      KeepPreImage(*buffer);
    }
    TPreImage* found = pre_images_->Find(buffer->Number);
    if (found != nullptr) found->ReachedDisk = true;
    // A buffer the operation added goes again; every other one written stays on disk.
    if (found == nullptr || found->Image != nullptr) {
      pre_images_->KeptEnd =
          std::max(pre_images_->KeptEnd, GetDataOffset() + std::int64_t{buffer->Number} * size);
    }
  }
}

void TBufferedFile::WriteBuffer(const void* buffer, std::int32_t count) {
  // First: the bytes the write covers may still lie in the read area as read.
  if (write_undo_ != nullptr) KeepOverwrittenBytes(count);
  const std::int64_t position = Seek(TBaseFile::kFromCurrent, 0);
  BeforeWrite(position, count);
  TEngineFile::WriteBuffer(buffer, count);
  NoteHeadBytes(position, buffer, count);
}

void TBufferedFile::BeforeWrite(std::int64_t position, std::int32_t count) {
  DropReadWindows();  // what the read areas hold may no longer be the file's
  ForgetOverwrittenBytes(position, count);  // a failed write leaves those bytes unknown
  if (pre_images_ != nullptr) {
    // Before anything of the operation lands: a short write may leave part of it behind.
    if (pre_images_->SizeBefore < 0) pre_images_->SizeBefore = GetSize();
    if (!pre_images_->WritingRun) pre_images_->HeaderWritten = true;
  }
}

// --- Rollback --------------------------------------------------------------------------------

void TBufferedFile::DropBuffer(std::int32_t number) {
  TBuffer* buffer = FindCached(number);
  if (buffer == nullptr) return;
  SetQueued(buffer, false);
  Remove(buffer);
}

void TBufferedFile::RestoreBuffer(std::int32_t number, TPreImage& pre_image) {
  TBuffer* buffer = FindCached(number);
  if (buffer == nullptr && !pre_image.Whole()) {
    return;  // left the cache clean, so unchanged: the disk holds it as it was
  }
  if (buffer == nullptr) {
    // Evicted since: it comes back, as the operation found it.
    std::unique_ptr<TBuffer> fresh = NewBuffer();
    CopyBuffer(*fresh, *pre_image.Image);
    buffer = fresh.get();
    buffers_.Insert(number, std::move(fresh));  // not cached: nothing is refused
    LinkAtHead(buffer);
    cached_room_bytes_ += buffer->Allocated();
  } else {
    CopyBuffer(*buffer, *pre_image.Image, pre_image.From, pre_image.To);
  }
  buffer->Keep = false;
  SetQueued(buffer, pre_image.Queued && buffer->Modified);
}

void TBufferedFile::RestoreBytes(const TBytesImage& bytes) {
  // Never written (that takes a copy) nor dropped while modified: still in the cache.
  TBuffer* buffer = FindCached(bytes.Number);
  if (buffer == nullptr) return;
  buffer->RestoreBytes(bytes.Offset,
                       std::span(bytes.Bytes).first(static_cast<std::size_t>(bytes.Size)));
  buffer->Modified = bytes.Modified;
  buffer->Keep = false;
  SetQueued(buffer, bytes.Queued && buffer->Modified);
}

void TBufferedFile::TakeBackInsertedEntry(const TInsertedEntry& inserted) {
  // Never written (that takes a copy) nor dropped while modified: still in the cache.
  TBuffer* buffer = FindCached(inserted.Number);
  if (buffer == nullptr) return;
  buffer->TakeBackEntry(inserted.Entry, inserted.Saved);
  buffer->Modified = inserted.Modified;
  buffer->Keep = false;
  SetQueued(buffer, inserted.Queued && buffer->Modified);
}

void TBufferedFile::TruncateAfterRollback(const TPreImageLog& log) {
  if (log.SizeBefore < 0) return;
  const std::int64_t keep = std::max(log.SizeBefore, log.KeptEnd);
  TFileIOGuard io(*this);
  if (GetSize() <= keep) return;
  Seek(TBaseFile::kFromBeginning, keep);
  DropReadAreas();
  ForgetOverwrittenBytes(keep, 0);
  TEngineFile::WriteBuffer(nullptr, 0);
}

void TBufferedFile::WriteBackPreImages(TPreImageLog& log) {
  std::vector<TQueuedBuffer> written;  // in number order
  for (const TPreImage* pre_image : log.InNumberOrder()) {
    if (!pre_image->ReachedDisk || pre_image->Image == nullptr) continue;
    if (TBuffer* buffer = FindCached(pre_image->Number)) {
      written.push_back({pre_image->Number, buffer});
    }
  }
  std::size_t first = 0;
  while (first < written.size()) {
    const std::size_t end = RunEnd(written, first);
    const std::span<const TQueuedBuffer> run = std::span(written).subspan(first, end - first);
    std::vector<bool> was_modified;
    for (const TQueuedBuffer& queued : run) {
      was_modified.push_back(queued.Buffer->Modified);
      SetQueued(queued.Buffer, false);
    }
    try {
      WriteRun(run);
      // On disk as before; what the cache had still to write stays to be written.
      for (std::size_t i = 0; i < run.size(); ++i) {
        run[i].Buffer->Modified = was_modified[i];
        SetQueued(run[i].Buffer, was_modified[i]);
      }
    } catch (...) {
      // The file holds the failed operation's bytes there: a later flush puts them right.
      for (const TQueuedBuffer& queued : run) {
        queued.Buffer->Queued = false;  // WriteRun marked it without the dirty list
        SetQueued(queued.Buffer, true);
      }
    }
    first = end;
  }
}

void TBufferedFile::RollbackPreImages() noexcept {
  if (pre_images_ == nullptr) return;
  if (pre_images_->KeepsNothing) {
    pre_images_->Reset();
    idle_pre_images_ = std::move(pre_images_);
    return;
  }
  // Taken out first: the rollback's own writes are not the operation's.
  const std::unique_ptr<TPreImageLog> log = std::move(pre_images_);
  DropReadAreas();
  try {
    RestoreHeaderState(log->Header);
    for (TPreImage* pre_image : log->InNumberOrder()) {
      if (pre_image->Image == nullptr) {
        DropBuffer(pre_image->Number);
      } else {
        RestoreBuffer(pre_image->Number, *pre_image);
      }
    }
    for (const TBytesImage& bytes : log->KeptBytes) RestoreBytes(bytes);
    for (const TInsertedEntry& inserted : log->InsertedEntries) TakeBackInsertedEntry(inserted);
  } catch (...) {
    // Only an allocation can fail above; what was put back stays.
  }
  try {
    TruncateAfterRollback(*log);
  } catch (...) {
    // The file keeps a tail past its header's count until the next repair.
  }
  try {
    WriteBackPreImages(*log);
  } catch (...) {
    // Only an allocation can fail outside the writes, which keep their buffers queued.
  }
  if (!log->HeaderWritten) return;
  try {
    WriteHeader(true);
  } catch (...) {
    try {
      MarkHeaderChanged();  // the next flush writes it
    } catch (...) {
    }
  }
}

}  // namespace dbe
