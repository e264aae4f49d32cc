#include "dbengine/core/files/buffered_file.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/pre_image_log.h"
#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/files/write_undo_log.h"

namespace dbe {
namespace {

// Frees a scratch area and resets what describes it, also when an error leaves the scope.
template <typename Reset>
class ScopeExit {
 public:
  explicit ScopeExit(Reset reset) : reset_(reset) {}
  ~ScopeExit() { reset_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Reset reset_;
};

// Bytes of read area kept for the next read-ahead; a larger one is freed after its read.
constexpr std::size_t kKeptReadAreaBytes = 1 << 20;

// The image at a position of a read area, counted in buffers of size bytes.
const std::uint8_t* ImageIn(const std::vector<std::uint8_t>& area, std::int32_t at,
                            std::int64_t size) {
  return area.data() + static_cast<std::size_t>(at) * static_cast<std::size_t>(size);
}

}  // namespace

TBufferedFile::TBufferedFile(TFileEngine& engine, TTableFileOwner& table)
    : TEngineFile(engine), Table(table) {}

TBufferedFile::~TBufferedFile() {
  // Descendants close in their own destructors; this only catches a file left open.
  if (Opened) {
    ClearBuffers();
    try {
      TEngineFile::Close();
    } catch (...) {
    }
  }
}

void TBufferedFile::RaiseFileError(TErrorCode code) {
  Engine().RaiseError(code, {.DatabaseName = GetDatabaseName(), .TableName = GetTableName()});
}

std::string TBufferedFile::GetTableName() const { return Table.GetTableName(); }
std::string TBufferedFile::GetDatabaseName() const { return Table.GetDatabaseName(); }

void TBufferedFile::Open() {
  if (Opened) return;
  ForgetFileBytes();
  TEngineFile::Open();
}

void TBufferedFile::Close() {
  if (!Opened) return;
  ClearBuffers();
  // Spares hold arena pieces too; the arena gives its chunks back only when none is out.
  spares_.Clear();
  arena_.Release();
  written_images_.Release();
  known_head_ = {};
  TEngineFile::Close();
}

void TBufferedFile::CopyIn(const std::string& source_name, bool source_in_memory,
                           std::int32_t step, TCopyProgressCallback progress, void* user_data) {
  ForgetFileBytes();
  TEngineFile::CopyIn(source_name, source_in_memory, step, progress, user_data);
}

void TBufferedFile::CopyFromFile(TEngineFile& source, std::int64_t length, std::int32_t step,
                                 TCopyProgressCallback progress, void* user_data) {
  ForgetFileBytes();
  TEngineFile::CopyFromFile(source, length, step, progress, user_data);
}

std::int64_t TBufferedFile::EndOffset() {
  return GetDataOffset() + std::int64_t{GetLastBufferNumber()} * GetBufferSize();
}

void TBufferedFile::ResetBuffers() {
  capacity_ = GetMaxBuffers();
  reserve_ = GetReserveCount();
}

void TBufferedFile::Empty() {
  if (CutAt(GetDataOffset()) && Table.ForceBufferFlush()) FlushOS();
  Table.Written = true;
}

// --- The recency chain and the index ---------------------------------------------------------

TBuffer* TBufferedFile::FindCached(std::int32_t number) const {
  return buffers_.Find(number);
}

std::unique_ptr<TBuffer> TBufferedFile::Remove(TBuffer* buffer) {
  if (buffers_.Find(buffer->Number) != buffer) RaiseCorrupt();
  ++generation_;
  Unlink(buffer);
  cached_room_bytes_ -= buffer->Allocated();
  return buffers_.Extract(buffer->Number);
}

// --- Finding room ----------------------------------------------------------------------------
// The steps of a load into a full cache are inlined into the read-ahead's loop (always_inline):
// a walk over more records than the cache holds takes one victim per record it reads.

[[gnu::always_inline]] inline TBuffer* TBufferedFile::FirstClean() {
  // A queued buffer is not free: the dirty list still points at it. Nor is one marked Keep: it
  // was written during the read-ahead under way, whose area holds its older bytes, and reusing
  // it would let that read-ahead load them as a fresh copy.
  TBuffer* found = scan_from_;
  while (found != nullptr && !found->FreeToReuse()) found = found->Prev;
  scan_from_ = found;
  assert(found == FirstCleanByWalk());
  return found;
}

TBuffer* TBufferedFile::FirstCleanByWalk() const {
  for (TBuffer* b = tail_; b != nullptr; b = b->Prev) {
    if (b->FreeToReuse()) return b;
  }
  return nullptr;
}

[[gnu::always_inline]] inline TBuffer* TBufferedFile::ChooseVictim() {
  if (Exclusive) {
    if (NoEvict) return nullptr;
    TBuffer* victim = FirstClean();
    if (victim == nullptr) {
      FlushForRoom();
      victim = FirstClean();  // also after a failed flush: its earlier runs were written
    }
    return victim;
  }
  // A shared file never writes to make room: it keeps Reserve clean buffers beyond the dirty.
  if (buffers_.Size() > QueuedCount() + static_cast<std::size_t>(std::max(reserve_, 0))) {
    return FirstClean();
  }
  return nullptr;
}

void TBufferedFile::FlushForRoom() {
  if (flush_for_room_holds_ == 0) {
    FlushBuffers();
    return;
  }
  try {
    FlushBuffers();
  } catch (...) {
    // Held: the failed runs stay queued and the caller grows the cache.
  }
}

TBuffer* TBufferedFile::FreshBuffer(std::uint8_t init_arg, std::int32_t number) {
  std::unique_ptr<TBuffer> buffer;
  if (spare_buffers_.empty()) {
    buffer = SpareOrNewBuffer(GetBufferDataSize());  // the room a new one has
  } else {
    buffer = std::move(spare_buffers_.back());
    spare_buffers_.pop_back();
  }
  buffer->Clear(init_arg);
  buffer->SetNumber(number);
  TBuffer* added = buffer.get();
  if (!buffers_.Insert(number, std::move(buffer))) RaiseCorrupt();
  LinkAtHead(added);
  cached_room_bytes_ += added->Allocated();
  return added;
}

[[gnu::always_inline]] inline TBuffer* TBufferedFile::RenumberVictim(std::int32_t number) {
  if (BufferCount() < capacity_) return nullptr;
  TBuffer* victim = ChooseVictim();
  if (victim == nullptr) victim = FoldForRoom();
  if (victim == nullptr) {
    capacity_ += GetGrowBy();
    return nullptr;
  }
  // The victim moves to the new number in the index: no allocation.
  if (!buffers_.Move(*victim, number)) RaiseCorrupt();
  MoveToHead(victim);
  return victim;
}

[[gnu::always_inline]] inline TBuffer* TBufferedFile::ObtainBuffer(std::uint8_t init_arg,
                                                                    std::int32_t number) {
  TBuffer* victim = RenumberVictim(number);
  if (victim == nullptr) return FreshBuffer(init_arg, number);
  victim->Clear(init_arg);
  return victim;
}

// --- Getting and releasing -------------------------------------------------------------------

TBuffer* TBufferedFile::AddBufferAfterLast(std::uint8_t init_arg, std::int32_t number) {
  // Appends come one after the other (a transaction's rows, a run of new pages): the index
  // slot the next number takes is loaded while this one is filled, instead of a miss of the
  // processor's cache at each add once the index outgrows it.
  if (number < INT32_MAX) buffers_.Prefetch(number + 1);
  KeepNewBufferNote(number);
  // The appended images start at the first number added since the file last wrote them.
  if (fold_from_ == 0 || number < fold_from_) fold_from_ = number;
  // A copy of the number left from before the file was cut back is no buffer of the file.
  if (number < appended_.End()) appended_.CutFrom(number);
  if (TBuffer* stale = FindCached(number)) {
    if (stale->PinCount > 0) RaiseCorrupt();
    SetQueued(stale, false);
    Remove(stale);
  }
  TBuffer* added = ObtainBuffer(init_arg, number);
  added->Pin();
  CountNewBuffer();
  return added;
}

bool TBufferedFile::GetBufferAs(TDataCursor* cursor, std::uint8_t init_arg, std::int32_t number,
                                bool read_ahead, std::uint8_t direction, bool keep_image,
                                TBuffer*& buffer) {
  buffer = nullptr;
  if (number <= 0) RaiseCorrupt();
  const std::int32_t last = GetLastBufferNumber();
  if (number == last + 1) {
    CheckGrowth();
    buffer = AddBufferAfterLast(init_arg, number);
    return true;
  }

  // The hash index answers at once: the recency chain needs no search (GetSearchDepth).
  TBuffer* found = FindCached(number);
  if (found != nullptr) {
    MoveToHead(found);
  } else if (AppendedPending() && appended_.Holds(number)) {
    // Never on the file yet: loaded from its image as a read would load it.
    LoadMissingBuffer(init_arg, number, appended_.Image(number));
    found = head_;
  } else {
    if (CursorTableChanged(cursor) && !Table.StrictChangeDetection()) return false;
    // A buffer waiting in the last read's area comes without a read.
    if (!LoadFromWindow(init_arg, number)) {
      std::int32_t count = 1;
      if (read_ahead && direction != kNoDirection) {
        count = GetReadAheadCount(cursor, direction);
        if (direction == kForward) count = SequentialCount(number, count);
        // Never more than the cache holds: a longer run would evict its own first buffers
        // before they are used, and the next miss would read them again.
        count = std::min({count, LastOnFile(number, last) - number + 1, std::max(1, capacity_)});
      }
      ReadAhead(init_arg, number, count, direction);
      const bool forward_run = read_ahead && direction == kForward;
      sequential_first_ = forward_run ? number : 0;
      sequential_count_ = forward_run ? count : 1;
      sequential_next_ = forward_run ? number + count : 0;
    }
    found = head_;
  }
  if (found == nullptr || found->Number != number) RaiseCorrupt();
  // Most gets find no operation running or the buffer's pre-image already kept.
  if (keep_image && pre_images_ != nullptr && !pre_images_->HoldsWhole(number)) {
    KeepPreImage(*found);
  }
  found->Pin();
  buffer = found;
  return true;
}

// --- Reading ahead ---------------------------------------------------------------------------

[[gnu::always_inline]] inline void TBufferedFile::LoadReadBuffer(std::uint8_t init_arg,
                                                                 std::int32_t number,
                                                                 const std::uint8_t* source) {
  if (TBuffer* cached = FindCached(number)) {
    cached->LoadFrom(source);  // skips pinned, modified and Keep buffers
    ReconsiderForReuse(*cached);  // a skip clears Keep
    return;
  }
  LoadMissingBuffer(init_arg, number, source);
}

[[gnu::always_inline]] inline void TBufferedFile::LoadMissingBuffer(std::uint8_t init_arg,
                                                                    std::int32_t number,
                                                                    const std::uint8_t* source) {
  // A reused victim is cleared and loaded in one step: every record a walk reads comes this way.
  TBuffer* buffer = RenumberVictim(number);
  const bool reused = buffer != nullptr;
  if (!reused) buffer = FreshBuffer(init_arg, number);
  try {
    // A damaged unit raises here.
    if (reused) {
      buffer->ClearAndLoad(init_arg, source);
    } else {
      buffer->LoadFrom(source);
    }
  } catch (...) {
    // Its bytes are not the file's: it leaves the cache.
    Remove(buffer);
    throw;
  }
}

bool TBufferedFile::LoadFromWindow(std::uint8_t init_arg, std::int32_t number) {
  const std::int32_t at = window_.Take(number);
  if (at < 0) return false;
  try {
    // GetBuffer has just missed it.
    LoadMissingBuffer(init_arg, number, ImageIn(read_area_, at, GetBufferSize()));
  } catch (...) {
    window_.Drop();
    throw;
  }
  return true;
}

std::int32_t TBufferedFile::ReadIntoArea(std::int32_t first, std::int32_t count) {
  TakeBackLentArea();
  Table.BeforeFileRead();
  const std::int64_t size = GetBufferSize();
  read_bytes_ = static_cast<std::int32_t>(count * size);
  read_pos_ = GetDataOffset() + (first - 1) * size;
  ForgetReadAreaBytes();  // the area is about to hold other bytes
  ++area_generation_;
  if (read_area_.size() < static_cast<std::size_t>(read_bytes_)) {
    read_area_.resize(static_cast<std::size_t>(read_bytes_));
  }
  // A file of an exclusive or transaction table that has been written may be shorter than
  // its cache, so a short read is accepted there; elsewhere it is an error.
  const bool accept_short = (Exclusive || Table.InTransaction) && Table.Written;
  std::int32_t got = 0;
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, read_pos_);
    got = ReadBuffer(read_area_.data(), read_bytes_, accept_short);
  }
  if (got < 0) RaiseFileError(LEDRA_READERR);
  // A partial buffer at the tail is damage, never data.
  if (got % size != 0) RaiseCorrupt();
  if (!LoadsChangeReadArea()) {
    area_origin_ = area_known_from_ = read_pos_;
    area_known_to_ = read_pos_ + got;
  }
  return static_cast<std::int32_t>(got / size);
}

bool TBufferedFile::StrictChangeDetection() const { return Table.StrictChangeDetection(); }

void TBufferedFile::PeekUncachedImage(std::int32_t number, std::int32_t count, std::int32_t last,
                                      std::int64_t size, const std::uint8_t*& image,
                                      std::int32_t* following) {
  if (const std::int32_t at = prefetched_.Position(number); at >= 0) {
    image = ImageIn(prefetch_area_, at, size);
    if (following != nullptr) {
      *following = ServedFromArea(prefetched_, at, number, count - 1, false);
    }
    return;
  }
  std::int32_t at = window_.Position(number);
  if (at < 0 || window_.Taken(at)) {
    count = ReadWindowFrom(number, count, last);
    at = window_.Position(number);
  }
  image = ImageIn(read_area_, at, size);
  if (following != nullptr) *following = ServedFromArea(window_, at, number, count - 1, true);
}

std::int32_t TBufferedFile::ReadWindowFrom(std::int32_t number, std::int32_t count,
                                           std::int32_t last) {
  const std::int64_t size = GetBufferSize();
  // The area stays within the bound it is kept at, so that it serves the next value too.
  const auto most = static_cast<std::int32_t>(
      std::max<std::int64_t>(1, static_cast<std::int64_t>(kKeptReadAreaBytes) / size));
  count = SequentialCount(number, count);
  count = std::clamp(count, 1, std::min(most, LastOnFile(number, last) - number + 1));
  window_.Drop();
  ScopeExit reset([this] {
    read_bytes_ = 0;
    read_pos_ = 0;
  });
  const std::int32_t whole = ReadIntoArea(number, count);
  if (whole < 1) RaiseCorrupt();
  window_.Set(number, whole);
  sequential_first_ = number;
  sequential_count_ = whole;
  sequential_next_ = number + whole;
  return count;
}

TBufferedFile::THeldImages TBufferedFile::HeldImages(std::int32_t number, std::int32_t most) {
  if (AppendedPending() && appended_.Holds(number)) return {appended_.Image(number), 1};
  const std::int64_t size = GetBufferSize();
  if (size <= 0 || most <= 0) return {};
  if (const std::int32_t at = prefetched_.Position(number); at >= 0) {
    return {ImageIn(prefetch_area_, at, size),
            1 + ServedFromArea(prefetched_, at, number, most - 1, false)};
  }
  if (const std::int32_t at = window_.Position(number); at >= 0) {
    return {ImageIn(read_area_, at, size),
            1 + ServedFromArea(window_, at, number, most - 1, false)};
  }
  return {};
}

std::int32_t TBufferedFile::ServedFromArea(const TReadWindow& area, std::int32_t at,
                                           std::int32_t number, std::int32_t most,
                                           bool unloaded_only) const {
  const std::int32_t held = area.FollowingAt(at, number, most, unloaded_only);
  const bool appended = AppendedPending();
  if (!buffers_.MayHoldFrom(number + 1) && !appended) return held;
  for (std::int32_t i = 1; i <= held; ++i) {
    const std::int32_t behind = number + i;
    if (buffers_.Find(behind) != nullptr || (appended && appended_.Holds(behind))) return i - 1;
  }
  return held;
}

void TBufferedFile::PrefetchImages(std::span<const TImageRun> runs) {
  prefetched_.Drop();
  const std::int64_t size = GetBufferSize();
  const std::int32_t last = LastOnFile(0, GetLastBufferNumber());
  if (size <= 0 || runs.empty()) return;
  const auto most = static_cast<std::int32_t>(
      std::max<std::int64_t>(1, static_cast<std::int64_t>(kPrefetchBytes) / size));
  // A run a short gap behind the last read's end is read with it, the gap's images too: a few
  // hundred bytes more in one read cost less than another read, and the gap mostly holds the
  // record's other values, which the next reads then find there.
  const auto joined_gap = static_cast<std::int32_t>(kJoinedGapBytes / size);
  const std::int64_t data_offset = GetDataOffset();
  // Planned first, so that the area is sized before the reads point into it.
  prefetch_reads_.clear();
  std::int32_t planned = 0;
  std::int32_t read_end = 0;  // the buffer behind the last planned read
  for (const TImageRun& run : runs) {
    if (run.First < 1 || run.First > last) continue;
    const std::int32_t count = std::min(std::max(1, run.Count), last - run.First + 1);
    const std::int32_t gap = run.First - read_end;
    if (!prefetch_reads_.empty() && gap >= 0 && gap <= joined_gap) {
      if (planned + gap + count > most) break;
      prefetch_reads_.back().count += (gap + count) * size;
      planned += gap + count;
      read_end = run.First + count;
      continue;
    }
    if (planned + count > most) break;
    prefetch_reads_.push_back({data_offset + (run.First - 1) * size, count * size, nullptr, 0});
    planned += count;
    read_end = run.First + count;
  }
  if (prefetch_reads_.empty()) return;
  // Grown only: the reads fill what they use, and sizing it down and up again would clear
  // bytes the next batch overwrites.
  const auto area_bytes = static_cast<std::size_t>(planned * size);
  ++area_generation_;
  if (prefetch_area_.size() < area_bytes) prefetch_area_.resize(area_bytes);
  std::size_t at = 0;
  for (os::PositionedRead& read : prefetch_reads_) {
    read.buffer = prefetch_area_.data() + at;
    at += static_cast<std::size_t>(read.count);
  }
  Table.BeforeFileRead();
  if (!ReadScattered(prefetch_reads_)) return;
  // Only whole buffers read count (none of a failed read); the area keeps the planned layout.
  std::int32_t run_at = 0;
  for (const os::PositionedRead& read : prefetch_reads_) {
    const auto first = static_cast<std::int32_t>((read.offset - data_offset) / size + 1);
    prefetched_.Add(first, static_cast<std::int32_t>(std::max<std::int64_t>(0, read.got) / size),
                    run_at);
    run_at += static_cast<std::int32_t>(read.count / size);
  }
}

std::int32_t TBufferedFile::SequentialCount(std::int32_t number, std::int32_t count) {
  // Past the run's first buffer and up to its end: the buffers of the run it misses were lost
  // unused (a write dropped the area, as a commit's flush does), so the scan goes on.
  if (number <= sequential_first_ || number > sequential_next_) return count;
  return std::max(count, std::min(2 * sequential_count_, GetSequentialReadAhead()));
}

void TBufferedFile::ReadAhead(std::uint8_t init_arg, std::int32_t number, std::int32_t count,
                              std::uint8_t direction) {
  const bool forward = direction == kNoDirection || direction == kForward;
  // Never before buffer 1, and at least the asked buffer.
  count = std::max(1, forward ? count : std::min(count, number));
  const std::int64_t size = GetBufferSize();
  if (size <= 0 || count > INT32_MAX / size) RaiseCorrupt();
  const std::int32_t first = forward ? number : number - count + 1;

  ScopeExit reset([this, first, count] {
    // A Keep that no load consumed (a buffer past a short read, or an error) must not skip a
    // later read-ahead. Only a flush during this read sets one.
    if (keeps_marked_) {
      for (std::int32_t n = first; n - first < count; ++n) {
        if (TBuffer* cached = FindCached(n)) {
          cached->Keep = false;
          ReconsiderForReuse(*cached);
        }
      }
    }
    keeps_marked_ = false;
    if (read_area_.size() > kKeptReadAreaBytes) {
      ++area_generation_;
      read_area_.clear();
      read_area_.shrink_to_fit();
      ForgetReadAreaBytes();
    }
    read_bytes_ = 0;
    read_pos_ = 0;
  });
  window_.Drop();  // the area is about to hold other bytes
  const std::int32_t whole = ReadIntoArea(first, count);
  KeepReadImages(first, whole);

  // A forward run longer than a shared cache keeps clean beside its modified buffers (a walk
  // that changes every row it reads) waits in the area as well: loaded at once, its far end
  // would push out its near end before the walk got there. An exclusive cache writes for room.
  const bool beyond_room =
      !Exclusive && forward &&
      whole > std::max(1, capacity_ - static_cast<std::int32_t>(QueuedCount()));
  if ((LoadsReadAheadOnDemand() || beyond_room) && whole > 1 &&
      read_area_.size() <= kKeptReadAreaBytes) {
    // Set before the load: a flush the load makes to find room drops it again.
    window_.Set(first, whole);
    LoadFromWindow(init_arg, number);
    return;
  }
  for (std::int32_t n = first; n - first < whole; ++n) buffers_.Prefetch(n);
  if (forward) {
    // From the last received down to the asked one, which ends at Head.
    for (std::int32_t n = first + whole - 1; n >= number; --n) {
      LoadReadBuffer(init_arg, n, read_area_.data() + (n - first) * size);
    }
  } else {
    // The received buffers are the first ones of the range, up to the asked one.
    const std::int32_t received_last = std::min(number, first + whole - 1);
    for (std::int32_t n = first; n <= received_last; ++n) {
      LoadReadBuffer(init_arg, n, read_area_.data() + (n - first) * size);
    }
  }
}

// --- Writing back ----------------------------------------------------------------------------

void TBufferedFile::WriteRun(std::span<const TQueuedBuffer> run, TNextFlush next) {
  const std::int64_t size = GetBufferSize();
  if ((std::int64_t{run.back().Number} - run.front().Number + 1) * size > INT32_MAX) {
    RaiseCorrupt();
  }
  // A slice at a time through one kept area: a long run (a bulk insert's records) then needs
  // no fresh memory of its own size at every commit.
  // Without a next flush, pages go through the write area: images cut for them now would be
  // fresh memory freed unused when the file closes.
  const bool keep_images = next == TNextFlush::kMayFollow && KeepsWrittenImages();
  // Pages staged where their images stay, and written from there as they lie.
  const bool from_images = keep_images && WritesGathered();
  const std::int64_t per_slice = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(from_images ? kGatheredSliceBytes : kWriteSliceBytes) / size);
  const bool whole_images = SavesWholeBuffers();
  const std::int64_t data_offset = GetDataOffset();
  try {
    std::size_t first = 0;
    while (first < run.size()) {
      // The slice's buffers lie within per_slice numbers of its first; it starts and ends on one.
      // A gap goes in only with the bytes of each of its numbers at hand (RunEnd saw them; a
      // slice that could not take them ends before the gap instead of writing unknown bytes).
      // Mostly consecutive numbers (a run of records), which need no look at the images.
      std::size_t end = first + 1;
      const std::int32_t first_number = run[first].Number;
      // Numbers ascend without repeats: when the slice's longest reach ends on the number as
      // far from the first as its place, every number between follows the one before.
      const std::size_t reach =
          std::min(run.size() - first, static_cast<std::size_t>(per_slice));
      if (run[first + reach - 1].Number - first_number == static_cast<std::int64_t>(reach) - 1) {
        end = first + reach;
      }
      while (end < run.size()) {
        const std::int32_t previous = run[end - 1].Number;
        const std::int32_t next = run[end].Number;
        if (next - first_number >= per_slice ||
            (next != previous + 1 && !ImagesKnown(previous + 1, next))) {
          break;
        }
        ++end;
      }
      const std::span<const TQueuedBuffer> slice = run.subspan(first, end - first);
      const std::int32_t slice_first = slice.front().Number;
      const auto slice_count = static_cast<std::size_t>(slice.back().Number - slice_first + 1);
      if (from_images) {
        WriteSliceFromImages(slice, static_cast<std::int32_t>(slice_count));
        first = end;
        continue;
      }
      const std::int64_t slice_start = data_offset + (slice_first - 1) * size;
      const std::size_t slice_bytes = slice_count * static_cast<std::size_t>(size);
      const auto image_at = [&](std::int32_t number) {
        const auto at = static_cast<std::size_t>((number - slice_first) * size);
        return std::span(write_area_).subspan(at, static_cast<std::size_t>(size));
      };
      // The area only grows: slices of changing lengths zero no room twice.
      if (write_area_.size() < slice_bytes) write_area_.resize(slice_bytes);
      if (!whole_images) std::fill_n(write_area_.begin(), slice_bytes, std::uint8_t{0});
      // Bridged numbers take the bytes the file holds already (RunEnd saw their images), so
      // that the slice goes in one write; taken before the write forgets the images. A slice
      // of as many numbers as buffers has none (a run of records).
      for (std::size_t i = slice_count == slice.size() ? slice.size() : 1; i < slice.size(); ++i) {
        for (std::int32_t n = slice[i - 1].Number + 1; n < slice[i].Number; ++n) {
          std::copy_n(written_images_.Find(n), size, image_at(n).begin());
        }
      }
      for (const TQueuedBuffer& queued : slice) {
        const std::int64_t at = (queued.Number - slice_first) * size;
        StageForWrite(*queued.Buffer, slice_start + at, write_area_.data() + at);
      }
      NoteRunWrite(slice);
      {
        TFileIOGuard io(*this);
        Seek(TBaseFile::kFromBeginning, slice_start);
        WriteBuffer(write_area_.data(), static_cast<std::int32_t>(slice_bytes));
      }
      if (pre_images_ != nullptr) pre_images_->WritingRun = false;
      NoteWrittenRun(slice);
      if (keep_images) {
        for (std::size_t i = 0; i < slice_count; ++i) {
          const std::int32_t number = slice_first + static_cast<std::int32_t>(i);
          written_images_.Keep(number, image_at(number));
        }
      }
      first = end;
    }
  } catch (...) {
    // Nothing of the run is known to have reached the file, though SaveTo marked its first
    // buffers clean: all of them stay modified and queued.
    for (const TQueuedBuffer& queued : run) queued.Buffer->Modified = queued.Buffer->Queued = true;
    if (pre_images_ != nullptr) pre_images_->WritingRun = false;
    throw;
  }
  Table.Written = true;
}

void TBufferedFile::StageForWrite(TBuffer& buffer, std::int64_t position, std::uint8_t* room) {
  if (buffer.PinCount > 0) RaiseCorrupt();
  // Mostly no read-ahead is under way: a commit reads nothing.
  if (read_bytes_ > 0 && position >= read_pos_ && position < read_pos_ + read_bytes_) {
    buffer.Keep = true;
    keeps_marked_ = true;
  }
  buffer.SaveTo(room);
  ReconsiderForReuse(buffer);
}

bool TBufferedFile::FlushBuffers(TNextFlush next) {
  // Written in number order, for the longest runs. An exclusive file's pinned buffer waits for
  // the next flush; a shared file has none (its WriteRun raises).
  std::vector<TQueuedBuffer> pinned;
  if (Exclusive) {
    std::erase_if(dirty_, [&pinned](const TQueuedBuffer& queued) {
      if (!queued.Buffer->Queued) return true;
      if (queued.Buffer->PinCount == 0) return false;
      pinned.push_back(queued);
      return true;
    });
  }
  if (stale_queued_ > 0) DropStaleQueued();
  const auto by_number = [](const TQueuedBuffer& a, const TQueuedBuffer& b) {
    return a.Number < b.Number;
  };
  // Mostly queued in number order already (rows appended or changed along the file).
  if (!std::is_sorted(dirty_.begin(), dirty_.end(), by_number)) {
    std::sort(dirty_.begin(), dirty_.end(), by_number);
  }
  dirty_.erase(std::unique(dirty_.begin(), dirty_.end(),
                           [](const TQueuedBuffer& a, const TQueuedBuffer& b) {
                             return a.Buffer == b.Buffer;
                           }),
               dirty_.end());
  const bool appended = AppendedPending();
  if (appended) FoldQueuedIntoAppended();
  const bool any = !dirty_.empty() || appended;
  // In number order: the runs below the appended images, those, then the runs after them.
  const std::size_t below =
      appended ? static_cast<std::size_t>(std::ranges::partition_point(
                                              dirty_,
                                              [this](const TQueuedBuffer& queued) {
                                                return queued.Number < appended_.First();
                                              }) -
                                          dirty_.begin())
               : dirty_.size();
  std::size_t first = 0;
  const auto write_runs = [&](std::size_t to) {
    const std::span<const TQueuedBuffer> runs = std::span(dirty_).first(to);
    while (first < to) {
      const std::size_t end = RunEnd(runs, first);
      WriteRun(runs.subspan(first, end - first), next);
      first = end;
    }
  };
  try {
    write_runs(below);
    if (appended) WriteAppended();
    write_runs(dirty_.size());
  } catch (...) {
    // The failed run and those after it stay queued: the dirty list is their only record.
    dirty_.erase(dirty_.begin(), dirty_.begin() + static_cast<std::ptrdiff_t>(first));
    dirty_.insert(dirty_.end(), pinned.begin(), pinned.end());
    throw;
  }
  // The list keeps its room: the next interval's rows queue as many buffers again.
  dirty_.clear();
  dirty_.insert(dirty_.end(), pinned.begin(), pinned.end());
  // What was appended is on the file (or queued again, pinned, from its cached buffer).
  fold_from_ = 0;
  return any;
}

std::size_t TBufferedFile::RunEnd(std::span<const TQueuedBuffer> buffers, std::size_t first) {
  const auto bridged = [this](std::int32_t from, std::int32_t to) {
    return to >= from && to - from <= kMaxBridgedBuffers &&
           written_images_.ImageBytes() == static_cast<std::size_t>(GetBufferSize()) &&
           ImagesKnown(from, to);
  };
  std::size_t end = first + 1;
  while (end < buffers.size()) {
    const std::int32_t previous = buffers[end - 1].Number;
    const std::int32_t next = buffers[end].Number;
    if (next != previous + 1 && !bridged(previous + 1, next)) break;
    ++end;
  }
  return end;
}

bool TBufferedFile::ImagesKnown(std::int32_t from, std::int32_t to) const {
  for (std::int32_t n = from; n < to; ++n) {
    if (written_images_.Find(n) == nullptr) return false;
  }
  return true;
}

void TBufferedFile::SetQueued(TBuffer* buffer, bool queued) {
  if (queued && !buffer->Queued) {
    dirty_.push_back({buffer->Number, buffer});
  } else if (!queued) {
    const std::size_t erased = std::erase_if(
        dirty_, [buffer](const TQueuedBuffer& entry) { return entry.Buffer == buffer; });
    // A queued buffer has one entry of its own; any other was left by a fold.
    const std::size_t stale = erased - std::min<std::size_t>(erased, buffer->Queued ? 1 : 0);
    stale_queued_ -= std::min(stale_queued_, stale);
  }
  buffer->Queued = queued;
  ReconsiderForReuse(*buffer);
}

// --- Freeing ---------------------------------------------------------------------------------

void TBufferedFile::ForgetBuffers() {
  ++generation_;  // every buffer leaves the cache
  DropReadAreas();
  dirty_.clear();
  stale_queued_ = 0;
  head_ = tail_ = scan_from_ = nullptr;
  cached_room_bytes_ = 0;
}

void TBufferedFile::ClearBuffers() {
  ImageBuffersWithKeptBytes();
  ForgetBuffers();
  ForgetAppended();
  ForgetFileBytes();
  buffers_.Clear();
  spare_buffers_.clear();
}

void TBufferedFile::ClearBuffersForReuse() {
  ImageBuffersWithKeptBytes();
  ForgetBuffers();
  ForgetAppended();
  ForgetFileBytes();
  buffers_.TakeAll(spare_buffers_);
  // A pinned buffer still has a holder: it is freed, never handed out again.
  std::erase_if(spare_buffers_, [](const auto& buffer) { return buffer->PinCount > 0; });
  const auto kept = static_cast<std::size_t>(std::max(GetMaxBuffers(), 0));
  if (spare_buffers_.size() > kept) spare_buffers_.resize(kept);
  for (const auto& buffer : spare_buffers_) {
    buffer->Next = buffer->Prev = nullptr;
    buffer->Recency = 0;
  }
}

std::unique_ptr<TBuffer> TBufferedFile::SpareOrNewBuffer(std::int32_t room) {
  std::unique_ptr<TBuffer> spare = spares_.Take(room);
  return spare != nullptr ? std::move(spare) : NewBuffer();
}

void TBufferedFile::TrimBuffers() {
  const std::int32_t max_buffers = GetMaxBuffers();
  const std::int32_t excess = BufferCount() - max_buffers;
  if (excess > 0) spares_.MakeRoomFor(static_cast<std::size_t>(excess));
  for (std::int32_t i = 0; i < excess; ++i) {
    TBuffer* victim = ChooseVictim();
    if (victim == nullptr) break;
    // Free to reuse, so neither modified, queued, Keep nor pinned: as a new buffer is but for
    // its bytes and number, which whoever takes it sets.
    std::unique_ptr<TBuffer> spare = Remove(victim);  // out of the chain, so in none
    const std::int32_t room = spare->Allocated();
    spares_.Give(room, std::move(spare));
  }
  capacity_ = std::max(BufferCount(), max_buffers);
}

}  // namespace dbe
