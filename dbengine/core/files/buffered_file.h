// The buffer cache of one table file: buffers found by number through a hash index, read ahead
// in runs on a miss (never more than the cache holds), written back in runs of consecutive
// numbers, and evicted from the least recently used end. An evicted buffer is reused in place,
// its index entry with it, so a warm cache allocates nothing. Descendants give the file's
// geometry and its header (data, index and BLOB files).
// Buffer n of the file starts at GetDataOffset() + (n - 1) * GetBufferSize().
// Ownership: the cache owns its buffers; the table (not owned) decides when to flush, trim and
// clear. Used by the cursors of one session under the table's locks; takes no lock of its own
// beyond the file's I/O lock around each seek-and-transfer.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/files/appended_images.h"
#include "dbengine/core/files/buffer.h"
#include "dbengine/core/files/buffer_arena.h"
#include "dbengine/core/files/buffer_index.h"
#include "dbengine/core/files/buffer_memo.h"
#include "dbengine/core/files/engine_file.h"
#include "dbengine/core/files/next_flush.h"
#include "dbengine/core/files/pre_image_log.h"
#include "dbengine/core/files/read_window.h"
#include "dbengine/core/files/spare_pool.h"
#include "dbengine/core/files/written_images.h"

namespace dbe {

class TDataCursor;
class TTableFileOwner;
struct TBytesImage;
struct TWriteUndoLog;

class TBufferedFile : public TEngineFile {
 public:
  // Directions of a move.
  static constexpr std::uint8_t kNoDirection = 0;
  static constexpr std::uint8_t kForward = 1;
  static constexpr std::uint8_t kBackward = 2;  // any other value too
  // Bytes of a run of buffers staged for one write at most (never less than one buffer).
  static constexpr std::size_t kWriteSliceBytes = 64 * 1024;
  // The same for a slice written from the written images' rooms (WriteSliceFromImages), which
  // stages nothing in an area of its own: as many buffers as one gathered call takes, since a
  // write call costs far more than the pages it carries.
  static constexpr std::size_t kGatheredSliceBytes = 256 * 1024;
  // Most buffers between two written ones that a run takes along, unchanged, from the written
  // images, so that the two go in one write: a write costs far more than copying a few pages.
  static constexpr std::int32_t kMaxBridgedBuffers = 4;

  TBufferedFile(TFileEngine& engine, TTableFileOwner& table);
  ~TBufferedFile() override;

  // Nothing when already open.
  void Open() override;
  // Nothing unless open; drops every buffer first.
  void Close() override;

  // Buffer number, pinned. False (and buffer nullptr) only when, on a miss, the cursor's change
  // test finds the table changed by someone else: the caller restarts on the changed table.
  // Number GetLastBufferNumber() + 1 makes a new zero-filled buffer at the end of the file.
  bool GetBuffer(TDataCursor* cursor, std::uint8_t init_arg, std::int32_t number,
                 bool read_ahead, std::uint8_t direction, TBuffer*& buffer) {
    return GetBufferAs(cursor, init_arg, number, read_ahead, direction, true, buffer);
  }
  // As GetBuffer, but while a write operation runs the buffer's pre-image waits: before the
  // caller changes the buffer it keeps the bytes it changes (KeepBytes) or the buffer's copy
  // (KeepImage), so that a buffer read and left alone costs no copy.
  bool GetBufferKeepingNothing(TDataCursor* cursor, std::uint8_t init_arg, std::int32_t number,
                               bool read_ahead, std::uint8_t direction, TBuffer*& buffer) {
    return GetBufferAs(cursor, init_arg, number, read_ahead, direction, false, buffer);
  }
  // The file's image of the number for a reader that keeps no copy, so that a long read does not
  // churn the cache: nullptr when the cache holds the number (its copy may be newer than the
  // file's: the caller asks GetBuffer), else the image in the read area, read there with up to
  // count - 1 following buffers when the area does not hold it already (more when such reads
  // follow each other on consecutive numbers, as a forward read-ahead grows). Never decrypted;
  // valid until the next read or write of the file. False (image nullptr) when, as on a miss
  // of GetBuffer, the cursor's change test finds the table changed.
  bool PeekImage(TDataCursor* cursor, std::int32_t number, std::int32_t count,
                 const std::uint8_t*& image) {
    return PeekImageAt(cursor, number, count, image, nullptr);
  }
  // As PeekImage, and following: how many of the count - 1 buffers right behind the number
  // PeekImage would now serve from the same area, their images lying right behind the number's
  // in order (0 when the cache holds the number), so that a reader of consecutive buffers asks
  // once per run. Valid as the image is.
  bool PeekImageRun(TDataCursor* cursor, std::int32_t number, std::int32_t count,
                    const std::uint8_t*& image, std::int32_t& following) {
    return PeekImageAt(cursor, number, count, image, &following);
  }
  // A run of buffers a reader is about to ask PeekImage for.
  struct TImageRun {
    std::int32_t First = 0;
    std::int32_t Count = 0;
  };
  // Reads the runs' images into an area of their own in one batch, where the file reads
  // scattered parts at once (else nothing is read: PeekImage reads each when asked, as
  // before); PeekImage then serves them until the next batch or a write, cut or clear of the
  // file. Runs past the file's end are cut; runs past kPrefetchBytes in all are left out; a
  // failed read leaves its run out; runs up to kJoinedGapBytes apart, in rising order, are read
  // in one piece with the buffers between them, which PeekImage then serves as well. Images
  // the cache holds are still served from the cache.
  void PrefetchImages(std::span<const TImageRun> runs);
  // Rises whenever the bytes of the read areas may change or move (a read into them, a batch,
  // the area given back): an image PeekImage gave stays as it was while this stays the same.
  std::uint64_t AreaGeneration() const { return area_generation_; }
  // True when the last batch holds the number's image.
  bool Prefetched(std::int32_t number) const { return prefetched_.Position(number) >= 0; }
  // The file's images of the number and of up to most - 1 buffers right behind it that the
  // appended images or one read area hold already, one after another a buffer size apart, up
  // to the first one the cache holds; Count 0 where the number's is not held. Reads nothing;
  // never decrypted; valid as PeekImage's.
  // Requires: the cache does not hold the number (its copy may be newer than the file's).
  struct THeldImages {
    const std::uint8_t* First = nullptr;
    std::int32_t Count = 0;
  };
  THeldImages HeldImages(std::int32_t number, std::int32_t most);
  static constexpr std::size_t kPrefetchBytes = 256 * 1024;
  // Runs of a batch at most this far apart are read in one piece, with what lies between.
  static constexpr std::int64_t kJoinedGapBytes = 4096;
  // Adds count buffers after the last (numbers GetLastBufferNumber() + 1 on), each as GetBuffer
  // adds one (noted for a running operation's pre-images, zero-filled, counted) and handed to
  // fill, pinned, with its place in the run before the next is made; each is then modified and
  // queued. For a writer that fills the end of the file in one run.
  // Requires: the file may grow by count buffers (the caller asked the descendant's check for
  // the whole run, as GetBuffer asks CheckGrowth for each).
  // fill is called as fill(TBuffer&, std::int32_t); a throw leaves the buffers made before.
  template <typename Fill>
  void AppendBuffers(std::int32_t count, std::uint8_t init_arg, const Fill& fill) {
    // A template: the fill of each buffer, mostly one copy, costs no indirect call.
    for (std::int32_t n = 0; n < count; ++n) {
      TBuffer* added = AddBufferAfterLast(init_arg, GetLastBufferNumber() + 1);
      try {
        fill(*added, n);
      } catch (...) {
        ReleaseBuffer(added);
        throw;
      }
      added->Modified = true;
      ReleaseBuffer(added);
    }
  }
  // Unpins; a Modified buffer not yet queued joins the dirty list. Inline: every handle of a
  // page or record ends here.
  void ReleaseBuffer(TBuffer* buffer) {
    if (buffer == nullptr) return;
    buffer->Unpin();
    if (buffer->Modified && !buffer->Queued) {
      buffer->Queued = true;
      dirty_.push_back({buffer->Number, buffer});
    }
  }
  // For a reader that keeps no pre-image (outside a write operation, or inside one where
  // GetBufferKeepingNothing would serve it): the cached buffer of the number, pinned and at the
  // head as GetBuffer's hit leaves it; nullptr on a miss (the caller asks GetBuffer, which reads).
  // Requires: 0 < number <= GetLastBufferNumber().
  TBuffer* PinCached(std::int32_t number) {
    TBuffer* found = VisitCached(number);
    if (found != nullptr) found->Pin();
    return found;
  }
  // As PinCached, but unpinned: for a reader done with the bytes before it next asks the cache
  // for anything. Inline: every step of a walk reads its record this way.
  TBuffer* VisitCached(std::int32_t number) {
    TBuffer* found = buffers_.Find(number);
    if (found != nullptr) MoveToHead(found);
    return found;
  }
  // A memo of the cached buffer, for PinRemembered.
  TBufferMemo Remember(TBuffer& buffer) const { return {&buffer, buffer.Number, generation_}; }
  // The memo's buffer, pinned and at the head as a hit of GetBufferKeepingNothing leaves it,
  // while the cache still holds it under the memo's number; nullptr otherwise (the caller then
  // asks GetBuffer). Bytes changed in place since (a write, an undo, a reload) are what a lookup
  // would give too: a caller that keeps facts about them checks them again.
  TBuffer* PinRemembered(const TBufferMemo& memo) {
    TBuffer* found = VisitRemembered(memo);
    if (found != nullptr) found->Pin();
    return found;
  }
  // As PinRemembered, but a buffer among the kRecentBuffers most recently put at the head stays
  // where it is while the cache holds at least kRecentRoom of them: the pages descents meet
  // over and over (roots, the leaf ascending keys go to) then change no links, and eviction,
  // which takes from the far end, sees the same order. Inline: every level of an index descent
  // takes its page this way.
  static constexpr std::uint64_t kRecentBuffers = 8;
  static constexpr std::int32_t kRecentRoom = 2 * static_cast<std::int32_t>(kRecentBuffers);
  TBuffer* PinRememberedNearHead(const TBufferMemo& memo) {
    TBuffer* found = VisitRememberedNearHead(memo);
    if (found != nullptr) found->Pin();
    return found;
  }
  // As PinRememberedNearHead, but unpinned: for a reader done with the bytes before it next
  // asks the cache for anything (an inner page a descent passes).
  TBuffer* VisitRememberedNearHead(const TBufferMemo& memo) {
    TBuffer* found = StillHeld(memo);
    if (found == nullptr) return nullptr;
    // Recency counts the buffers put at the head since: those before it in the chain, at most.
    if (recency_clock_ - found->Recency >= kRecentBuffers || capacity_ < kRecentRoom) {
      MoveToHead(found);
    }
    return found;
  }
  // As PinRemembered, but unpinned: for a reader done with the bytes before it next asks the
  // cache for anything (a pin released at once changes nothing else).
  TBuffer* VisitRemembered(const TBufferMemo& memo) {
    TBuffer* found = StillHeld(memo);
    if (found != nullptr) MoveToHead(found);
    return found;
  }
  // The memo's buffer while the cache still holds it under the memo's number, else nullptr.
  TBuffer* StillHeld(const TBufferMemo& memo) const {
    // Every buffer that left the cache raised the generation: a memo of the current one names a
    // live buffer, and its number says whether an eviction moved it on since.
    if (memo.Buffer == nullptr || memo.Generation != generation_ ||
        memo.Buffer->Number != memo.Number) {
      return nullptr;
    }
    return memo.Buffer;
  }
  // Rises whenever a buffer leaves the cache (dropped, trimmed out, cleared, as when another
  // process's change is found, or the file closed), so that no memo names freed memory.
  std::uint64_t Generation() const { return generation_; }
  // The buffer may have become free to reuse (not modified, queued, Keep or pinned): the search
  // for room takes it into account again. Nothing for a buffer in no chain.
  void ReconsiderForReuse(TBuffer& buffer) {
    // Recency orders the chain: an older buffer lies after the search's start.
    if (buffer.Recency == 0 || !buffer.FreeToReuse()) return;
    if (scan_from_ == nullptr || buffer.Recency < scan_from_->Recency) scan_from_ = &buffer;
  }
  // Writes the queued buffers in number order, in runs (RunEnd); true when any were queued.
  // With no next flush, the written images are not kept for what it writes.
  bool FlushBuffers(TNextFlush next = TNextFlush::kMayFollow);
  // Frees every buffer; modified ones are dropped unwritten.
  void ClearBuffers();
  // As ClearBuffers, but up to GetMaxBuffers() of them stay as spares for the buffers the file
  // makes next, so that a file emptied and filled again allocates none.
  void ClearBuffersForReuse();
  // Takes buffers out down to GetMaxBuffers() where it can; they become spares.
  void TrimBuffers();
  std::int64_t EndOffset();
  std::string GetTableName() const;
  std::string GetDatabaseName() const;

  virtual std::unique_ptr<TBuffer> NewBuffer() = 0;
  [[noreturn]] virtual void RaiseCorrupt() = 0;
  // Raises 9479 when the file may not grow by another buffer.
  virtual void CheckGrowth() = 0;
  virtual void CountNewBuffer() = 0;
  virtual std::int32_t GetMaxBuffers() = 0;
  virtual std::int32_t GetReserveCount() = 0;
  virtual std::int32_t GetBufferSize() = 0;
  virtual std::int32_t GetBufferDataSize() = 0;
  virtual std::int64_t GetDataOffset() = 0;
  virtual std::int32_t GetLastBufferNumber() = 0;
  virtual std::int32_t GetChangeCount() = 0;
  virtual std::int32_t GetSearchDepth() = 0;
  virtual std::int32_t GetGrowBy() = 0;
  // Buffers worth reading for the cursor's move, the asked one included; at most Reserve.
  virtual std::int32_t GetReadAheadCount(TDataCursor* cursor, std::uint8_t direction) = 0;
  // Most buffers one read takes when forward misses follow each other on consecutive numbers
  // (a scan): the run doubles from the read-ahead count up to this. 1: no such growth.
  virtual std::int32_t GetSequentialReadAhead() { return 1; }
  // True: a read-ahead loads only the asked buffer, and the rest wait in the read area until a
  // miss asks for them (until the next read-ahead, write or clear). For files whose reads take
  // more than most callers use, where filling the cache with the rest costs more than the read.
  virtual bool LoadsReadAheadOnDemand() const { return false; }
  // True: the bytes of every buffer written are kept (TWrittenImages), so that the undo of the
  // next flush over them reads nothing back. For buffers of a page's size; small records would
  // cost a lookup each where one read covers many.
  virtual bool KeepsWrittenImages() { return GetBufferSize() >= kLeastWrittenImageBytes; }
  static constexpr std::int32_t kLeastWrittenImageBytes = 256;
  // True when every buffer's SaveTo writes all GetBufferSize() bytes of its image: a run is
  // staged without zeroing its area first.
  virtual bool SavesWholeBuffers() const { return false; }
  // True when loading a buffer may change its image where it lies in the read area (decrypted
  // in place): the area then no longer tells the file's bytes.
  virtual bool LoadsChangeReadArea() const { return false; }
  // True: a full shared cache whose buffers are all modified makes room by moving the images of
  // buffers appended past the file's end into TAppendedImages instead of growing, so that a
  // transaction of many new records keeps the cache at its size. For files whose SaveTo writes
  // whole images and whose loads leave their source as it is.
  virtual bool FoldsAppendedBuffers() const { return false; }
  // Capacity := GetMaxBuffers(), Reserve := GetReserveCount().
  virtual void ResetBuffers();
  virtual void ReadHeader() = 0;
  // Writes the header when forced or changed; true when written.
  virtual bool WriteHeader(bool force) = 0;
  virtual void MarkHeaderChanged() = 0;
  // Cuts the file back to its header; marks the table written.
  virtual void Empty();
  virtual bool VerifyHeader(TDataCursor* cursor) = 0;
  virtual bool RepairHeader(TDataCursor* cursor) = 0;
  // Rereads the header; true when its change counter moved.
  virtual bool HeaderChanged() = 0;
  // The cursor's test for changes by other users, asked on a miss without strict change
  // detection; true when the table changed (its caches are discarded by then).
  virtual bool CursorTableChanged(TDataCursor* cursor) = 0;
  // The header fields in memory, changed flags included, kept in state (in the room it holds
  // from the last time: a write per row allocates nothing for it), and putting such a copy
  // back. The base has no header: nothing to keep.
  virtual void SaveHeaderState(std::any& state) const { state.reset(); }
  virtual void RestoreHeaderState(const std::any& /*state*/) {}

  // While a write operation runs, a write also notes what it changes on disk (BeginPreImages).
  void WriteBuffer(const void* buffer, std::int32_t count) override;
  // Bytes copied in from elsewhere: no buffer image written before stands.
  void CopyIn(const std::string& source_name, bool source_in_memory, std::int32_t step,
              TCopyProgressCallback progress, void* user_data) override;
  void CopyFromFile(TEngineFile& source, std::int64_t length, std::int32_t step,
                    TCopyProgressCallback progress, void* user_data) override;

  // --- Pre-images (buffered_file_pre_images.cpp) ---------------------------------------------
  // From here until CommitPreImages or RollbackPreImages the file keeps the pre-image of every
  // buffer the operation gets (a copy as first handed out, or the note that it was new), its
  // header fields, and what the operation wrote to disk. Requires: no operation is under way.
  void BeginPreImages();
  // As BeginPreImages, for an operation whose failure the table's transaction undoes as a whole
  // by dropping the caches: the operation runs (operations begun inside join it) but keeps
  // nothing, and RollbackPreImages puts nothing back. Requires: the file writes nothing before
  // the transaction commits (no exclusive cache, which flushes to make room).
  void BeginPreImagesKeepingNothing();
  // True while an operation runs, whether or not it keeps pre-images.
  bool KeepingPreImages() const { return pre_images_ != nullptr; }
  // True while an operation runs that keeps pre-images: a buffer it gets is copied first.
  bool TakingPreImages() const { return pre_images_ != nullptr && !pre_images_->KeepsNothing; }
  // The buffer's pre-image, unless the operation holds it already; nothing when none runs.
  void KeepImage(const TBuffer& buffer);
  // The same where the coming change touches only the data bytes [from, to) and the
  // descendant's own fields; a to at or past the bytes in use (TPreImage::kToEnd) means all
  // from from on. A later range of the same buffer in the operation that the first does not
  // hold takes the whole copy; any other change of the buffer asks for its image (KeepImage)
  // first.
  void KeepImageRange(const TBuffer& buffer, std::int32_t from, std::int32_t to);
  // Keeps size bytes at offset of the buffer's data, which are all the coming change touches,
  // in place of its copy: a rollback puts them and the buffer's flags back. A second change of
  // the buffer in the operation (unless inside the bytes just kept of it), or more bytes than a
  // few, takes the copy after all.
  void KeepBytes(const TBuffer& buffer, std::int32_t offset, std::int32_t size);
  // Notes that the coming change puts one entry into the buffer, to become its entry numbered
  // entry, and changes nothing else that the buffer's TakeBackEntry cannot put back from saved:
  // the note stands in for a copy, and any later change of the buffer in the operation takes
  // the copy after all. False when the buffer has something kept already (a copy of a part,
  // bytes or another insert): the caller then keeps what its change touches (KeepImageRange).
  bool KeepEntryInsert(const TBuffer& buffer, std::int32_t entry, std::uint64_t saved);
  // The operation succeeded: the pre-images are dropped.
  void CommitPreImages();
  // The operation failed: every buffer and the header are put back as they were, in the cache
  // and, where the operation wrote them (an exclusive cache's flush included), on disk; buffers
  // it added leave the cache and the file. Changes the cache held before the operation (still
  // unwritten ones included) survive. A write that fails here leaves the restored buffer
  // modified and queued, so that a later flush writes it; nothing is thrown.
  void RollbackPreImages() noexcept;

  // --- Undoing a flush (buffered_file_write_undo.cpp) -----------------------------------------
  // From here until DropWriteUndo or UndoWrites, every write to the file first keeps the bytes
  // it covers as they were, and every buffer written is noted. Nothing when already keeping.
  void BeginWriteUndo();
  bool KeepingWriteUndo() const { return write_undo_ != nullptr; }
  // The writes stand: what was kept is dropped.
  void DropWriteUndo();
  // The writes are undone: the file gets its old bytes back and its old size, the header fields
  // are put back, and the buffers written become modified and queued again, so that the cache
  // holds the same changes as before and a later flush writes them. False when the file could
  // not be put back (it holds some of the new bytes); nothing is thrown.
  bool UndoWrites() noexcept;

  // State, for the table and the descendants.
  std::int32_t BufferCount() const { return static_cast<std::int32_t>(buffers_.Size()); }
  std::int32_t BufferCapacity() const { return capacity_; }
  // Bytes of data room the cached buffers hold (their Allocated()), kept as buffers come, go
  // and grow: a file whose buffers may outgrow its buffer size bounds its cache by this.
  std::int64_t CachedRoomBytes() const { return cached_room_bytes_; }
  // A buffer's room grew by delta bytes; counted while the buffer is in the cache's chain.
  void NoteRoomGrowth(const TBuffer& buffer, std::int32_t delta) {
    if (buffer.Recency != 0) cached_room_bytes_ += delta;
  }
  // Buffers waiting to be written, the appended images among them.
  std::int32_t DirtyCount() const {
    return static_cast<std::int32_t>(QueuedCount()) + (AppendedPending() ? appended_.Count() : 0);
  }
  // Appended images waiting to be written (FoldsAppendedBuffers), for tests.
  std::int32_t AppendedImageCount() const { return AppendedPending() ? appended_.Count() : 0; }
  std::int32_t Reserve() const { return reserve_; }
  TBuffer* Head() const { return head_; }
  TBuffer* Tail() const { return tail_; }
  // The cached buffer of the number, or nullptr; does not touch the recency order.
  TBuffer* FindCached(std::int32_t number) const;
  std::int32_t ReadBytes() const { return read_bytes_; }
  // Where the file's buffers take their bytes.
  TBufferArena& BufferBytes() { return arena_; }
  std::int64_t ReadPos() const { return read_pos_; }

  // While held, a flush an exclusive cache makes to find room does not raise when it fails:
  // what it could not write stays queued (the next flush meets the refusal again) and the cache
  // grows instead. Held by a committed write operation until it ends, so that the reads after
  // its commit (the cursor finding its place again) cannot report a change that stands as
  // failed. Holds nest.
  void HoldFlushForRoomErrors() { ++flush_for_room_holds_; }
  void ReleaseFlushForRoomErrors() {
    if (flush_for_room_holds_ > 0) --flush_for_room_holds_;
  }

  TTableFileOwner& Table;
  // A full cache grows instead of flushing to make room.
  bool NoEvict = false;

 protected:
  // PeekImage and PeekImageRun's way for a descendant whose GetLastBufferNumber,
  // GetBufferSize and CursorTableChanged are final: called with its own type, the steps before
  // the read areas make no indirect call (a scan peeks at a record and a chain each row).
  template <class TFile>
  static bool PeekImageIn(TFile& file, TDataCursor* cursor, std::int32_t number,
                          std::int32_t count, const std::uint8_t*& image,
                          std::int32_t* following) {
    TBufferedFile& base = file;
    image = nullptr;
    if (following != nullptr) *following = 0;
    const std::int32_t last = file.GetLastBufferNumber();
    if (number <= 0 || number > last) file.RaiseCorrupt();
    if (base.FindCached(number) != nullptr) return true;
    if (base.AppendedPending() && base.appended_.Holds(number)) {
      image = base.appended_.Image(number);
      return true;
    }
    // The file is asked first: it mostly answers no at once, and the session's setting is moot.
    if (file.CursorTableChanged(cursor) && !base.StrictChangeDetection()) return false;
    const std::int64_t size = file.GetBufferSize();
    if (size <= 0) file.RaiseCorrupt();
    base.PeekUncachedImage(number, count, last, size, image, following);
    return true;
  }
  [[noreturn]] void RaiseFileError(TErrorCode code) override;
  // The file holds these count bytes at the position, just read or written (as stored, before
  // any decryption): where they lie within the header region and reach the head this process
  // knows, they join it, so that a flush's undo need not read them back.
  void NoteHeadBytes(std::int64_t position, const void* bytes, std::int32_t count);
  // The buffer after the last, made and pinned as GetBuffer makes it there, for a descendant
  // that asks for that number: GetBuffer's checks of the number and its lookup are spared.
  TBuffer* AddBufferAtEnd(std::uint8_t init_arg) {
    const std::int32_t number = GetLastBufferNumber() + 1;
    CheckGrowth();
    return AddBufferAfterLast(init_arg, number);
  }

 private:
  // PeekImageRun; following nullptr: PeekImage, which spares counting them.
  bool PeekImageAt(TDataCursor* cursor, std::int32_t number, std::int32_t count,
                   const std::uint8_t*& image, std::int32_t* following) {
    return PeekImageIn(*this, cursor, number, count, image, following);
  }
  // The session's setting, through the table: compare the change counters on every read.
  bool StrictChangeDetection() const;
  // PeekImageIn's steps past the cache, the appended images and the change test: the last
  // batch, the read area (read there when it does not hold the number).
  void PeekUncachedImage(std::int32_t number, std::int32_t count, std::int32_t last,
                         std::int64_t size, const std::uint8_t*& image, std::int32_t* following);
  // Of the most buffers right behind the number in the area's run, how many PeekImage would
  // serve from there: up to the first the cache or the appended images hold. at: the number's
  // position, which the area's Position gave last.
  std::int32_t ServedFromArea(const TReadWindow& area, std::int32_t at, std::int32_t number,
                              std::int32_t most, bool unloaded_only) const;
  // The buffer after the last, number, added and pinned: GetBuffer's way past CheckGrowth.
  TBuffer* AddBufferAfterLast(std::uint8_t init_arg, std::int32_t number);
  // GetBuffer, keeping the pre-image or not.
  bool GetBufferAs(TDataCursor* cursor, std::uint8_t init_arg, std::int32_t number,
                   bool read_ahead, std::uint8_t direction, bool keep_image, TBuffer*& buffer);
  // Inline: every hit of the cache moves its buffer to the head.
  void LinkAtHead(TBuffer* buffer) {
    buffer->Recency = ++recency_clock_;
    if (scan_from_ == nullptr) scan_from_ = buffer;  // all after it are known not free
    buffer->Prev = nullptr;
    buffer->Next = head_;
    if (head_ != nullptr) head_->Prev = buffer;
    head_ = buffer;
    if (tail_ == nullptr) tail_ = buffer;
  }
  void Unlink(TBuffer* buffer) {
    // Those after the search's start stay known not free when it leaves.
    if (buffer == scan_from_) scan_from_ = buffer->Prev;
    buffer->Recency = 0;
    (buffer->Prev != nullptr ? buffer->Prev->Next : head_) = buffer->Next;
    (buffer->Next != nullptr ? buffer->Next->Prev : tail_) = buffer->Prev;
    buffer->Next = buffer->Prev = nullptr;
  }
  void MoveToHead(TBuffer* buffer) {
    if (buffer == head_) return;
    Unlink(buffer);
    LinkAtHead(buffer);
  }
  // The least recently used buffer that may be reused, or nullptr; an exclusive file flushes
  // once to make one.
  TBuffer* ChooseVictim();
  // --- Appended images (buffered_file_appended.cpp) -------------------------------------------
  // Entries of the dirty list that still name a buffer whose image moved to the appended images.
  std::size_t QueuedCount() const { return dirty_.size() - stale_queued_; }
  // The appended images hold bytes the file does not have yet: they serve the misses on their
  // numbers and the next flush writes them.
  bool AppendedPending() const { return !appended_.Empty() && !appended_written_; }
  // The number up to which a read of the file may reach from number: short of the appended
  // images, which the file does not hold yet.
  std::int32_t LastOnFile(std::int32_t number, std::int32_t last) const {
    return AppendedPending() && number < appended_.First() ? std::min(last, appended_.First() - 1)
                                                           : last;
  }
  // When a shared cache finds no buffer to reuse: the buffer after the appended images (the
  // first appended one when there are none) moves its image there and is handed out for reuse,
  // when it is modified, queued, unpinned, appended, and not held by the running operation's
  // pre-images. nullptr otherwise: the cache grows as before.
  TBuffer* FoldForRoom();
  // A flush's first step: modified buffers of numbers the appended images hold move their
  // images there and leave the dirty list, so that each number goes to the file once.
  void FoldQueuedIntoAppended();
  // Writes the appended images, up to the file's last number, in runs as they lie. Kept (and
  // no longer pending) while the flush's undo runs: UndoWrites makes them pending again.
  void WriteAppended();
  // The dirty list without the entries of folded buffers.
  void DropStaleQueued();
  // The appended images are dropped, their blocks freed: a table that stays open after a
  // large transaction keeps none of its memory.
  void ForgetAppended();
  // The flush of ChooseVictim: raises only while no hold is on.
  void FlushForRoom();
  // The least recently used buffer free to reuse, or nullptr. Starts where the last search
  // stopped (scan_from_), so that a run of misses passes each buffer that is not free once.
  TBuffer* FirstClean();
  // The same by a walk of the whole chain: what FirstClean must find.
  TBuffer* FirstCleanByWalk() const;
  // A buffer for the number at Head, indexed under it: a reused victim keeps its index node.
  // Requires: the number is not cached.
  TBuffer* ObtainBuffer(std::uint8_t init_arg, std::int32_t number);
  // ObtainBuffer's reuse: the victim, moved to the number in the index and to Head, its state
  // and bytes not cleared yet; nullptr when a fresh buffer is to be made (the cache has room or
  // grows). Requires: the number is not cached.
  TBuffer* RenumberVictim(std::int32_t number);
  TBuffer* FreshBuffer(std::uint8_t init_arg, std::int32_t number);
  // Empties the recency chain, the dirty list and the read window; the index is the caller's.
  void ForgetBuffers();
  // The read area and the prefetched images no longer hold the file's bytes.
  void DropReadAreas() {
    DropReadWindows();
    ForgetReadAreaBytes();
  }
  // The read area no longer tells the file's bytes (its known range is empty).
  void ForgetReadAreaBytes() { area_known_to_ = area_known_from_; }
  // Nothing waits in the read areas to be handed out; what the read area tells of the file's
  // bytes stays known.
  void DropReadWindows() {
    window_.Drop();
    prefetched_.Drop();
  }
  // Takes the buffer out of the index and the recency chain; freed unless the caller keeps it.
  std::unique_ptr<TBuffer> Remove(TBuffer* buffer);
  void ReadAhead(std::uint8_t init_arg, std::int32_t number, std::int32_t count,
                 std::uint8_t direction);
  // The buffers a forward miss at the number reads, count at least: a miss that carries on the
  // last forward run (GetSequentialReadAhead) reads twice its length, up to that bound.
  std::int32_t SequentialCount(std::int32_t number, std::int32_t count);
  // PeekImage's read of the window from number on, when the window does not hold it (count
  // buffers asked for, last the file's last); kept out of PeekImage's way, which mostly finds
  // the number held. Returns the count read for.
  [[gnu::noinline]] std::int32_t ReadWindowFrom(std::int32_t number, std::int32_t count,
                                                std::int32_t last);
  // Reads count buffers from first on into the read area, as ReadPos and ReadBytes then say;
  // returns the whole buffers received. The caller resets ReadPos and ReadBytes.
  std::int32_t ReadIntoArea(std::int32_t first, std::int32_t count);
  void LoadReadBuffer(std::uint8_t init_arg, std::int32_t number, const std::uint8_t* source);
  // Requires: the number is not cached.
  void LoadMissingBuffer(std::uint8_t init_arg, std::int32_t number, const std::uint8_t* source);
  // Loads the number from the last read-ahead's area when it waits there; false when not.
  // Serves the miss and the read-ahead that made the area alike. Requires: not cached.
  bool LoadFromWindow(std::uint8_t init_arg, std::int32_t number);
  // A buffer waiting to be written, its number beside it: ordering the queue and cutting it
  // into runs then reads no buffer (a commit of thousands of records would touch each of them
  // once per pass). A queued buffer keeps its number: only a buffer free to reuse moves.
  struct TQueuedBuffer {
    std::int32_t Number = 0;
    TBuffer* Buffer = nullptr;
  };
  // Writes the buffers, a run as RunEnd makes them, in as few writes as the staging area
  // allows, the bridged numbers between them included; on failure they all stay modified and
  // queued. With no next flush, the images of what it writes are not kept (KeepsWrittenImages).
  void WriteRun(std::span<const TQueuedBuffer> run, TNextFlush next = TNextFlush::kMayFollow);
  // One slice of WriteRun where the file keeps written images and writes pieces as they lie:
  // each buffer is staged in the room of its next written image and the slice goes to the file
  // from there, bridged numbers from their images, so that no image is copied after the write.
  // Requires: the slice's first and last numbers span count numbers, every gap's image known.
  void WriteSliceFromImages(std::span<const TQueuedBuffer> slice, std::int32_t count);
  // A queued buffer's bytes saved to room on their way to the file at the position: refused
  // while pinned (checked as each is staged, so each buffer is read once: a refusal leaves the
  // slice unwritten), and kept from the read-ahead under way, which must not load the older
  // bytes it read over them. A unit failing its check raises.
  void StageForWrite(TBuffer& buffer, std::int64_t position, std::uint8_t* room);
  // What every write of the file's bytes at the position does first, the undo's copy aside:
  // the read windows dropped, what was known of the bytes forgotten, the running operation told.
  void BeforeWrite(std::int64_t position, std::int32_t count);
  // Where the run that starts at first ends (one past its last buffer): ascending numbers,
  // each the one after the last or after at most kMaxBridgedBuffers numbers whose written
  // images are known (bridged: the write gives the file those bytes again).
  std::size_t RunEnd(std::span<const TQueuedBuffer> buffers, std::size_t first);
  // Whether the written images hold every number from from up to to (not included).
  bool ImagesKnown(std::int32_t from, std::int32_t to) const;
  // A buffer out of use, from the spares when there is one. Requires: room >= 0.
  std::unique_ptr<TBuffer> SpareOrNewBuffer(std::int32_t room);
  // Puts the buffer into the dirty list or takes it out, Queued following.
  void SetQueued(TBuffer* buffer, bool queued);
  // Pre-images: the buffer's first copy (of the data bytes [from, to), all of them by
  // default: TPreImage::kToEnd), or the note that it is new.
  void KeepPreImage(const TBuffer& buffer, std::int32_t from = 0, std::int32_t to = INT32_MAX);
  void KeepNewBufferNote(std::int32_t number);
  // The buffer's noted insert becomes a whole copy: the buffer's, the entry taken out again.
  void ImageInsertedEntry(const TBuffer& buffer);
  void NoteRunWrite(std::span<const TQueuedBuffer> run);
  // Before buffers may leave the cache unwritten: those with kept bytes take their copies.
  void ImageBuffersWithKeptBytes();
  // Rollback steps.
  void RestoreBytes(const TBytesImage& bytes);
  void TakeBackInsertedEntry(const TInsertedEntry& inserted);
  void RestoreBuffer(std::int32_t number, TPreImage& pre_image);
  void DropBuffer(std::int32_t number);
  void TruncateAfterRollback(const TPreImageLog& log);
  void WriteBackPreImages(TPreImageLog& log);
  // Keeps what the coming write of count bytes at the position covers (0: cuts the file).
  void KeepOverwrittenBytes(std::int32_t count);
  // Where the file's bytes from from on lie in the read area as read: where they lie there,
  // lent to the running undo (TWriteUndoLog::TKept::Lent), and to becomes the end of those
  // bytes, if sooner. Else nullptr, and where they begin before to, to becomes their start: the
  // bytes up to it are kept as a copy.
  const std::uint8_t* LendReadArea(std::int64_t from, std::int64_t& to);
  // The written image of the buffer that starts at from, handed over (TWrittenImages::HandOver),
  // when it lies within [from, to): to becomes its end. Else nullptr, and to becomes the start
  // of the first such buffer after from, if any: the bytes up to it are kept as a copy.
  const std::uint8_t* ImageToHandOver(std::int64_t from, std::int64_t& to);
  // The images the log holds go back to the written images' free room.
  void GiveBackHandedImages(const TWriteUndoLog& log) noexcept;
  // The bytes the running undo keeps in the read area (lent: TKept::Lent) are copied into its
  // own room, so that the area may take other bytes. Nothing when none are lent.
  void TakeBackLentArea();
  // Fills kept bytes from the file's range at from: from what this process knows of the file's
  // bytes where it knows them (KnownFileBytes), else read.
  void TakeFileBytes(std::int64_t from, std::span<std::uint8_t> bytes);
  // The file's bytes from at on as this process knows them without a read, up to end at most:
  // from the head it last wrote, the read area as read, or the written images. Bytes is nullptr
  // when none are known at at; End is then where some may be known again (at most end).
  // Requires: at < end.
  struct TKnownBytes {
    const std::uint8_t* Bytes = nullptr;
    std::int64_t End = 0;
  };
  TKnownBytes KnownFileBytes(std::int64_t at, std::int64_t end);
  void NoteWrittenRun(std::span<const TQueuedBuffer> run);
  // The buffers from first on that the read just put in the read area become known images of
  // the file's bytes (TWrittenImages), where a commit's flush is to follow (the table takes
  // part in a transaction) and the file keeps images: that flush's undo then hands them over
  // instead of reading the bytes back, and its runs may bridge them. Numbers known already
  // keep their image: it is the same bytes.
  void KeepReadImages(std::int32_t first, std::int32_t count);
  // What this process knew of the bytes a write of count at the position covers is forgotten
  // (0: a cut, everything from there on): a failed write leaves them unknown.
  void ForgetOverwrittenBytes(std::int64_t position, std::int32_t count);
  // Nothing this process knew of the file's bytes stands any longer.
  void ForgetFileBytes();

  TBufferArena arena_;  // first: it outlives every buffer the members below hold
  std::vector<std::uint8_t> read_area_;  // kept between reads up to a bound
  std::uint64_t area_generation_ = 0;     // AreaGeneration
  TReadWindow window_;                    // what of read_area_ waits unloaded
  std::vector<std::uint8_t> prefetch_area_;  // the last PrefetchImages batch
  TReadWindow prefetched_;                   // what prefetch_area_ holds
  std::vector<os::PositionedRead> prefetch_reads_;  // kept for its storage
  std::vector<std::uint8_t> write_area_;  // a run's slice on its way to the file
  std::vector<os::WritePiece> write_pieces_;  // a slice's pieces, kept for their room
  std::int32_t read_bytes_ = 0;
  std::int64_t read_pos_ = 0;
  bool keeps_marked_ = false;  // a flush marked buffers Keep during the read under way
  TBuffer* head_ = nullptr;
  TBuffer* tail_ = nullptr;
  // Every buffer after this one (towards tail_) is modified, queued, Keep or pinned; nullptr:
  // every buffer is. Moves back when such a buffer becomes free (ReconsiderForReuse).
  TBuffer* scan_from_ = nullptr;
  std::uint64_t recency_clock_ = 0;  // the Recency of the last buffer linked at head_
  std::uint64_t generation_ = 0;     // buffers that left the cache, and clears
  TBufferIndex buffers_;                            // by Number
  std::vector<std::unique_ptr<TBuffer>> spare_buffers_;  // cleared for reuse, in no chain
  std::vector<TQueuedBuffer> dirty_;                // waiting to be written
  // Entries of dirty_ whose buffer was folded (FoldForRoom): no longer queued, or moved on to
  // another number. Dropped at the next flush.
  std::size_t stale_queued_ = 0;
  // Images of buffers appended past the file's end that left the cache unwritten.
  TAppendedImages appended_;
  // The first number appended since the file last wrote what it appended: the appended images
  // start there. 0: none.
  std::int32_t fold_from_ = 0;
  // A flush wrote the appended images and its undo may still need them as they were.
  bool appended_written_ = false;
  std::int32_t capacity_ = 0;                       // buffers before eviction or growth
  std::int64_t cached_room_bytes_ = 0;              // CachedRoomBytes
  std::int32_t flush_for_room_holds_ = 0;           // holds minus releases
  std::int32_t sequential_first_ = 0;  // the number the last forward read-ahead started at
  std::int32_t sequential_next_ = 0;   // the number after the last forward read-ahead
  std::int32_t sequential_count_ = 1;  // buffers the last forward read-ahead took
  std::int32_t reserve_ = 0;
  std::unique_ptr<TPreImageLog> pre_images_;  // while a write operation runs
  std::unique_ptr<TPreImageLog> idle_pre_images_;  // the last one, emptied, for the next
  // Buffers out of use: the copies of the last finished operation and what the last trim took
  // out of the cache, for the next copies and the next new buffers, so that a run of row writes
  // allocates none. Each with its room, so that choosing one reads no buffer. Bound: what one
  // such hand-over gave, or kMinSpares if more; each hand-over frees older spares beyond it, so
  // the spares never outgrow the largest single operation or transaction they came from, and
  // the next smaller one gives the rest back. Their bytes are arena pieces, which the arena
  // keeps until Close in any case.
  static constexpr std::size_t kMinSpares = 16;
  TSparePool<TBuffer> spares_{kMinSpares};
  std::unique_ptr<TWriteUndoLog> write_undo_;  // while an undoable flush runs
  std::unique_ptr<TWriteUndoLog> idle_write_undo_;  // the last one, emptied, for the next
  // What the flushes wrote, trusted while the cache is: whatever makes the cache drop its
  // buffers (another writer's change found, a rollback, a close) drops these too.
  TWrittenImages written_images_;
  // The file's first bytes (its header region) as this process last wrote them, trusted as the
  // written images are.
  std::vector<std::uint8_t> known_head_;
  // The file range the read area holds as it was read, [from, to): the file's bytes until a
  // write over them, the area's next read or a clear. read_area_[0] lies at area_origin_.
  std::int64_t area_origin_ = 0;
  std::int64_t area_known_from_ = 0;
  std::int64_t area_known_to_ = 0;
  // The running undo keeps bytes where they lie in read_area_ (a commit overwrites the records
  // a walk has just read): the area takes no other bytes until TakeBackLentArea.
  bool area_lent_ = false;
};

// Puts value into state, in place when state holds a value of its type already.
template <typename T>
void KeepHeaderState(std::any& state, const T& value) {
  if (T* kept = std::any_cast<T>(&state)) {
    *kept = value;
  } else {
    state = value;
  }
}

}  // namespace dbe
