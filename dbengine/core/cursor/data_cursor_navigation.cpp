// The cursor's moves over its active index: the cracks, record numbers from the subtree
// counts, bookmarks, ranges, and the searches by key.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

void TDataCursor::ResetState() {
  StoreChangeCounts();
  if (filter_hooks_ != nullptr) filter_hooks_->TableChanged();
  if (natural_ != nullptr) {
    RebuildNaturalOrder();
    ResyncNaturalOrder();
    return;
  }
  if (navigator_ == nullptr) return;
  navigator_->RecalcRange();
  Resync();
}

void TDataCursor::Resync() {
  if (natural_ != nullptr) {
    ResyncNaturalOrder();
    return;
  }
  TIndexNavigator& navigator = Navigator();
  // After the cursor's own delete the gap shows where the seek below would stand.
  if (navigator.StandAfterOwnRemoval()) {
    LoadCurrentRecord();
    return;
  }
  if (navigator.HasCurrent()) {
    const std::vector<std::uint8_t> key = navigator.CurrentKey();
    SeekKey(key.data(), true, true);
  } else if (navigator.VisibleCount() == 0) {
    navigator.SetToNothing();
  }
  LoadCurrentRecord();
}

void TDataCursor::LoadCurrentRecord(bool wanted_now, TRecordCaching caching) {
  const std::int32_t slot = GetPhysicalRecordNumber();
  deferred_failure_ = nullptr;
  if (slot != 0 && !wanted_now && CanDeferRecordLoad()) return DeferRecordLoad(slot);
  DropDeferredRecord();
  ReadSlotRecord(slot, current_record_, caching);
}

void TDataCursor::DeferRecordLoad(std::int32_t slot) {
  if (deferred_failure_) deferred_failure_ = nullptr;
  // Set with the first put-off read, or kept from one a delete of its record just ended.
  if (deferred_slot_ == 0 && !table_->DeferredRecordLoad) {
    table_->DeferredRecordLoad = [this] { CompleteRecordLoadKeepingFailure(); };
  }
  deferred_slot_ = slot;
}

// A move may leave its record unread while a lock that outlasts the move keeps every other
// process's writer out (a read batch's held read lock, or an exclusive open), so an ordered walk
// over the keys reads no records. Only for the table's only cursor without computed fields:
// nothing else can then change the record before it is read (a second open or a rollback
// completes the read first, and the lock's release does).
bool TDataCursor::CanDeferRecordLoad() const {
  return table_ != nullptr && !remote_ && table_->OpenCount == 1 &&
         !fields_.HasComputedFields && (table_->Exclusive || batch_holds_read_lock_);
}

void TDataCursor::CompleteRecordLoad() {
  if (deferred_failure_) std::rethrow_exception(std::exchange(deferred_failure_, nullptr));
  if (deferred_slot_ == 0) return;
  const std::int32_t slot = deferred_slot_;
  DropDeferredRecord();
  ReadSlotRecord(slot, current_record_);
  // Under the lock (or the exclusive open) no one can have deleted the record since the move.
  assert(current_record_[kStatusAt] != kRecordDeleted);
}

void TDataCursor::CompleteRecordLoadKeepingFailure() noexcept {
  try {
    CompleteRecordLoad();
  } catch (...) {
    deferred_failure_ = std::current_exception();
  }
}

void TDataCursor::DropDeferredRecord() {
  if (deferred_slot_ == 0) return;
  deferred_slot_ = 0;
  if (table_ != nullptr) table_->DeferredRecordLoad = nullptr;
}

void TDataCursor::ForgetUnusedDeferredCall() {
  if (deferred_slot_ == 0 && table_ != nullptr) table_->DeferredRecordLoad = nullptr;
}

namespace {

// The slot's record as a read gives it, its computed fields aside: the first record_size stored
// bytes, zeros past a shorter stored record and past record_size, and the record's own number.
// Requires: slot != 0 and record.size() >= record_size >= 5.
void CopySlotImageForRead(TDataFile& file, std::int32_t slot, std::size_t record_size,
                          std::span<std::uint8_t> record, TRecordCaching caching) {
  // Only read: a write operation under way keeps no copy for it.
  CopyStoredRecord(
      file, slot,
      [&](std::span<const std::uint8_t> bytes) {
        CopyRecordImage(bytes.first(std::min(bytes.size(), record_size)), record);
      },
      caching);
  WriteInt32LE(slot, record.subspan(1, 4));
}

// Most of a forward walk's steps stay on one leaf of the index: that step checks less than
// MoveBy's, with a visible list (a filter's view) as without. Natural order has no leaves.
bool StepForwardOnLeaf(TIndexNavigator& navigator) {
  return navigator.VisibleKeys() == nullptr ? navigator.StepForwardOnLeaf()
                                            : navigator.StepToNextVisibleOnLeaf();
}
bool StepForwardOnLeaf(TNaturalNavigator&) { return false; }

}  // namespace

void TDataCursor::ReadSlotRecord(std::int32_t slot, std::vector<std::uint8_t>& record,
                                 TRecordCaching caching) {
  record.resize(static_cast<std::size_t>(GetRecordSize()));
  if (slot == 0) {
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    return;
  }
  CopySlotImageForRead(table_->DataFile(), slot, record.size(), record, caching);
  ComputeFields(record);
}

void TDataCursor::CopyCurrentRecord(std::span<std::uint8_t> record) const {
  if (record.empty()) return;
  LoadDeferredRecord();
  const auto copied = std::copy_n(current_record_.begin(),
                                  std::min(record.size(), current_record_.size()), record.begin());
  std::fill(copied, record.end(), std::uint8_t{0});
}

// --- Moves --------------------------------------------------------------------------------------

// The lock's refresh, when the move is made again, brings the cursor up to the change first.
// The position is saved only where the caches may serve the move (not under a batch's lock,
// where every step would copy the key for nothing).
template <typename Move>
void TDataCursor::ReadCachedFirst(const Move& move) {
  if (navigator_ != nullptr && MayReadCachesAlone()) {
    navigator_->SavePosition(step_start_);
    try {
      const TCachedReadScope cached(*this);
      if (cached.Current()) return move();
    } catch (const TCachesOutdated&) {
      navigator_->RestorePosition(step_start_);
    }
  }
  TReadScope read(*this);
  move();
}

// A statement runs, and a reader starts over, with a move to an end: like a step, it reads
// what the caches hold.
void TDataCursor::SetToBegin() {
  if (remote_) return RemoteMove(REQUEST_SETTOBEGIN);
  if (natural_ != nullptr) {
    TReadScope read(*this);
    RebuildNaturalOrder();
    natural_->MoveToFirst();
    natural_->SetBof(true);
    LoadCurrentRecord();
    return;
  }
  ReadCachedFirst([this] {
    TIndexNavigator& navigator = Navigator();
    navigator.RecalcRange();
    navigator.MoveToFirst();
    navigator.SetBof(true);
    LoadCurrentRecord();
  });
}

void TDataCursor::SetToEnd() {
  if (remote_) return RemoteMove(REQUEST_SETTOEND);
  if (natural_ != nullptr) {
    TReadScope read(*this);
    RebuildNaturalOrder();
    natural_->MoveToLast();
    natural_->SetEof(true);
    LoadCurrentRecord();
    return;
  }
  ReadCachedFirst([this] {
    TIndexNavigator& navigator = Navigator();
    navigator.RecalcRange();
    navigator.MoveToLast();
    navigator.SetEof(true);
    LoadCurrentRecord();
  });
}

TErrorCode TDataCursor::GetNextRecord(std::span<std::uint8_t> record) {
  if (remote_) return RemoteGetRecord(REQUEST_GETNEXTRECORD, record);
  return ReadStep(1, record);
}

TErrorCode TDataCursor::GetPriorRecord(std::span<std::uint8_t> record) {
  if (remote_) return RemoteGetRecord(REQUEST_GETPRIORRECORD, record);
  return ReadStep(-1, record);
}

// A walk's step takes no lock while the caches serve it (ReadCachedFirst), nor on a table read
// alone, where a read scope would find nothing to lock and nothing to check. A table in a
// transaction is never read on its caches alone: its step goes straight to the lock's way.
TErrorCode TDataCursor::ReadStep(std::int32_t direction, std::span<std::uint8_t> record) {
  if (ReadsAlone()) {
    RefreshForCallbacks();  // the refresh a read lock would have made
    return Step(direction, record);
  }
  const bool in_transaction = table_ != nullptr && table_->InTransaction;
  if (natural_ != nullptr || navigator_ == nullptr || in_transaction) {
    TReadScope read(*this);
    return Step(direction, record);
  }
  TErrorCode result = 0;
  ReadCachedFirst([&] { result = Step(direction, record); });
  return result;
}

bool TDataCursor::ReadsAlone() const {
  return table_ != nullptr && !remote_ && table_->Exclusive && table_->TableLocks == nullptr;
}

TErrorCode TDataCursor::Step(std::int32_t direction, std::span<std::uint8_t> record) {
  const auto step = [&](auto& navigator) {
    if (direction > 0) {
      if (navigator.Bof()) {
        navigator.MoveToFirst();
      } else if (!StepForwardOnLeaf(navigator)) {
        navigator.MoveBy(1);
      }
      return navigator.Eof();
    }
    if (navigator.Eof() && navigator.HasCurrent()) {
      navigator.MoveToLast();
    } else {
      navigator.MoveBy(-1);
    }
    return navigator.Bof();
  };
  const bool past_end = natural_ != nullptr ? step(*natural_) : step(Navigator());
  // Where the cursor's own copy may wait (CanDeferRecordLoad), the stored record goes straight
  // into a caller's buffer that holds it whole: one copy a step, not two.
  const std::int32_t slot = past_end ? 0 : GetPhysicalRecordNumber();
  const auto record_size = static_cast<std::size_t>(GetRecordSize());
  if (slot != 0 && record.size() >= record_size && CanDeferRecordLoad()) {
    DeferRecordLoad(slot);
    CopySlotImageForRead(table_->DataFile(), slot, record_size, record, TRecordCaching::kSkip);
    return 0;
  }
  if (!past_end && !record.empty()) {
    // A record the caller copies now is read now: putting it off would only cost the
    // bookkeeping. Into the cursor's copy, and from there into the caller's.
    deferred_failure_ = nullptr;
    DropDeferredRecord();
    ReadSlotRecord(slot, current_record_, TRecordCaching::kSkip);
    CopyRecordImage(current_record_, record);
    return 0;
  }
  LoadCurrentRecord(false, TRecordCaching::kSkip);
  if (past_end) {
    if (!record.empty()) std::fill(record.begin(), record.end(), std::uint8_t{0});
    return direction > 0 ? kAtEnd : kAtBeginning;
  }
  return 0;
}

void TDataCursor::MoveBy(std::int32_t n) {
  TReadScope read(*this);
  if (natural_ != nullptr) {
    natural_->MoveBy(n);
  } else {
    Navigator().MoveBy(n);
  }
  LoadCurrentRecord();
}

bool TDataCursor::SetToRecordNumber(std::int32_t number) {
  if (remote_) {
    return RemoteSearch(REQUEST_SETTORECNO, [&](TRemoteCall& call) { call.Write(number); }, {});
  }
  TReadScope read(*this);
  if (natural_ != nullptr) {
    // Stands on the n-th record, yet the record number stays 0 in natural order.
    natural_->MoveToNumber(number);
    LoadCurrentRecord();
    return GetRecordNumber() == number;
  }
  TIndexNavigator& navigator = Navigator();
  const std::int64_t rank = std::int64_t{navigator.RangeFirst()} + number - 1;
  if (navigator.VisibleCount() == 0) {
    navigator.SetToNothing();
  } else if (number < 1) {
    navigator.MoveToFirst();
    navigator.SetBof(true);
  } else if (rank > navigator.RangeLast()) {
    navigator.MoveToLast();
    navigator.SetEof(true);
  } else {
    navigator.MoveToRank(static_cast<std::int32_t>(rank));
    navigator.SetBof(false);
    navigator.SetEof(false);
  }
  LoadCurrentRecord();
  return GetRecordNumber() == number;
}

std::int32_t TDataCursor::GetRecordCount() const {
  if (remote_) return remote_->Position.RecordCount;
  return natural_ != nullptr ? natural_->VisibleCount() : Navigator().VisibleCount();
}

std::int32_t TDataCursor::GetRecordNumber() const {
  if (remote_) return remote_->Position.RecordNumber;
  return natural_ != nullptr ? 0 : Navigator().RecordNumber();
}

std::int32_t TDataCursor::GetPhysicalRecordNumber() const {
  if (remote_) return remote_->Position.PhysicalNumber;
  if (natural_ != nullptr) return natural_->CurrentRecord();
  return navigator_ == nullptr ? 0 : navigator_->CurrentReference();
}

std::int32_t TDataCursor::GetTableRecordCount() const {
  if (!Active()) return 0;
  return table_->DataFile().State().RecordCount();
}

bool TDataCursor::Bof() const {
  if (remote_) return remote_->Position.Bof;
  return natural_ != nullptr ? natural_->Bof() : NavigatorPosition().Bof(); }
bool TDataCursor::Eof() const {
  if (remote_) return remote_->Position.Eof;
  return natural_ != nullptr ? natural_->Eof() : NavigatorPosition().Eof(); }

bool TDataCursor::OnListedRecord() const {
  if (remote_ || natural_ != nullptr) return true;
  // The move that found the record brought the list up to date: only a read of this cursor
  // could outdate it since.
  return NavigatorPosition().OnVisibleKey();
}

std::vector<std::uint8_t> TDataCursor::GetCurrentKey() const {
  if (remote_) return remote_->Position.Key;
  if (natural_ == nullptr) return Navigator().CurrentKey();
  std::vector<std::uint8_t> key(4, 0);
  WriteInt32LE(natural_->CurrentRecord(), key);
  return key;
}

// --- Bookmarks ----------------------------------------------------------------------------------

void TDataCursor::ClearBookmark(std::span<std::uint8_t> bookmark) {
  std::fill(bookmark.begin(), bookmark.end(), std::uint8_t{0});
}

void TDataCursor::GetBookmark(std::span<std::uint8_t> bookmark) const {
  if (remote_) {
    ClearBookmark(bookmark);
    const std::vector<std::uint8_t>& key = remote_->Position.Key;
    if (remote_->Position.RecordCount == 0) return;
    std::copy_n(key.begin(), std::min(bookmark.size(), key.size()), bookmark.begin());
    return;
  }
  if (natural_ != nullptr) {
    ClearBookmark(bookmark);
    if (bookmark.size() >= 4) WriteInt32LE(natural_->CurrentRecord(), bookmark.first(4));
    return;
  }
  const std::vector<std::uint8_t>& key = Navigator().CurrentKey();
  ClearBookmark(bookmark);
  if (Navigator().VisibleCount() == 0) return;
  std::copy_n(key.begin(), std::min(bookmark.size(), key.size()), bookmark.begin());
}

bool TDataCursor::SetToBookmark(std::span<const std::uint8_t> bookmark, bool ignore_result) {
  if (bookmark.size() < static_cast<std::size_t>(GetKeySize())) RaiseError(LEDRA_HEADERCORRUPT);
  if (remote_) {
    return RemoteSearch(
        REQUEST_SETTOBOOKMARK,
        [&](TRemoteCall& call) {
          call.WriteData(bookmark.first(static_cast<std::size_t>(GetKeySize())))
              .Write(ignore_result);
        },
        {});
  }
  TReadScope read(*this);
  if (natural_ != nullptr) return SetToBookmarkInNaturalOrder(bookmark, ignore_result);
  SeekKey(bookmark.data(), true, ignore_result);
  LoadCurrentRecord();
  if (ignore_result) return true;
  const TIndexNavigator& navigator = Navigator();
  return navigator.HasCurrent() && !navigator.Eof() && !navigator.Bof() &&
         CompareBookmarks(navigator.CurrentKey(), bookmark) == 0;
}

int TDataCursor::CompareBookmarks(std::span<const std::uint8_t> a,
                                  std::span<const std::uint8_t> b) const {
  const std::int32_t size = GetKeySize();
  if (a.size() < static_cast<std::size_t>(size) || b.size() < static_cast<std::size_t>(size)) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  if (natural_ != nullptr) {
    const std::int32_t first = ReadInt32LE(a.first(4));
    const std::int32_t second = ReadInt32LE(b.first(4));
    return first > second ? 1 : (first < second ? -1 : 0);
  }
  return CompareKeys(a.data(), b.data(), size);
}

// --- Ranges -------------------------------------------------------------------------------------

std::vector<std::uint8_t> TDataCursor::RangeKey(bool key_given,
                                                std::span<const std::uint8_t> source,
                                                std::int32_t field_count, bool lowest) const {
  std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
  if (key_given) {
    std::copy_n(source.begin(), std::min(source.size(), key.size()), key.begin());
  } else {
    BuildKey(source, key);
  }
  const std::int32_t fields = static_cast<std::int32_t>(key_layout_->Fields().size());
  if ((field_count > 0 && field_count < fields) || !key_layout_->Unique()) {
    const std::int32_t length = KeyFieldsLength(field_count > 0 ? field_count : fields);
    FillKey(key, length, lowest);
  }
  return key;
}

void TDataCursor::SetRange(bool keys_given, std::span<const std::uint8_t> start,
                           std::int32_t start_count, std::span<const std::uint8_t> end,
                           std::int32_t end_count) {
  std::vector<std::uint8_t> start_key;
  std::vector<std::uint8_t> end_key;
  if (remote_) {
    if (!start.empty()) start_key = RangeKey(keys_given, start, start_count, true);
    if (!end.empty()) end_key = RangeKey(keys_given, end, end_count, false);
    return RemoteMove(REQUEST_SETRANGE,
                      [&](TRemoteCall& call) { call.WriteData(start_key).WriteData(end_key); });
  }
  TReadScope read(*this);
  TIndexNavigator& navigator = Navigator();
  if (!start.empty()) start_key = RangeKey(keys_given, start, start_count, true);
  if (!end.empty()) end_key = RangeKey(keys_given, end, end_count, false);
  navigator.SetRange(start_key.empty() ? nullptr : start_key.data(),
                     end_key.empty() ? nullptr : end_key.data());
  Resync();
}

void TDataCursor::ResetRange() {
  if (remote_) return RemoteMove(REQUEST_RESETRANGE);
  TReadScope read(*this);
  Navigator().ResetRange();
  Resync();
}

// --- Key search ---------------------------------------------------------------------------------

bool TDataCursor::SeekKey(const std::uint8_t* key, bool nearest, bool keep_crack) {
  TIndexNavigator& navigator = Navigator();
  const bool had_bof = navigator.Bof() && navigator.HasCurrent();
  const bool had_eof = navigator.Eof() && navigator.HasCurrent();
  const bool found = navigator.Seek(key, GetKeySize(), nearest);
  if (keep_crack && navigator.HasCurrent()) {
    if (had_bof) {
      navigator.MoveBy(-1);
      if (!navigator.Bof()) navigator.MoveBy(1);
    } else if (had_eof) {
      navigator.MoveBy(1);
      if (!navigator.Eof()) navigator.MoveBy(-1);
    }
  }
  return found;
}

void TDataCursor::SetToCursor(const TDataCursor& other) {
  if (remote_) {
    if (!other.remote_) RaiseError(LEDRA_RECNOTFOUND);
    const TRemotePosition& at = other.remote_->Position;
    std::vector<std::uint8_t> key = at.Key;
    key.resize(static_cast<std::size_t>(other.GetKeySize()), 0);
    return RemoteMove(REQUEST_SETTOCURSOR, [&](TRemoteCall& call) {
      call.Write(other.remote_->Handle).WriteData(key).Write(at.Bof).Write(at.Eof);
    });
  }
  TReadScope read(*this);
  std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
  BuildKey(other.CurrentRecord(), key);
  const std::int32_t wanted = other.GetPhysicalRecordNumber();
  if (wanted == 0 || !SetToKey(key.data()) ||
      Navigator().CurrentReference() != wanted) {
    RaiseError(LEDRA_RECNOTFOUND);
  }
  LoadCurrentRecord();
}

bool TDataCursor::SetToKey(const std::uint8_t* key) {
  return Navigator().Seek(key, GetKeySize(), false);
}

bool TDataCursor::CurrentRecordMatchesKey(const std::uint8_t* key, std::int32_t length) const {
  const TIndexNavigator& navigator = Navigator();
  return navigator.HasCurrent() && !navigator.Eof() &&
         CompareKeys(navigator.CurrentKey().data(), key, length) == 0;
}

bool TDataCursor::SearchBuiltKey(std::vector<std::uint8_t>& key, std::int32_t field_count,
                                 bool nearest, std::int32_t partial_length,
                                 std::int32_t& compared) {
  TIndexNavigator& navigator = Navigator();
  const std::int32_t fields = static_cast<std::int32_t>(key_layout_->Fields().size());
  compared = GetKeySize();
  bool found = false;
  const bool partial = (field_count > 0 && field_count < fields) || !key_layout_->Unique() ||
                       (field_count == 0 && partial_length > 0);
  if (partial) {
    if (!key_layout_->Unique() && field_count == 0 && partial_length == 0) field_count = fields;
    compared = (partial_length > 0 ? partial_length + 1 : 0) + KeyFieldsLength(field_count);
    compared = std::min(compared, GetKeySize());
    FillKey(key, compared, true);
    navigator.Seek(key.data(), compared, true);
    found = CurrentRecordMatchesKey(key.data(), compared);
  } else {
    found = navigator.Seek(key.data(), compared, nearest);
  }
  if (navigator.Eof() && navigator.VisibleCount() > 0) navigator.MoveToLast();
  LoadCurrentRecord();
  return found;
}

bool TDataCursor::FindKey(bool raw_key, std::span<const std::uint8_t> key_or_record,
                          std::int32_t field_count, bool nearest, std::int32_t partial_length,
                          std::span<std::uint8_t> output) {
  if (remote_) {
    std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
    if (key_or_record.empty()) return false;
    if (raw_key) {
      std::copy_n(key_or_record.begin(), std::min(key_or_record.size(), key.size()), key.begin());
    } else {
      BuildKey(key_or_record, key);
    }
    return RemoteSearch(
        REQUEST_FIND,
        [&](TRemoteCall& call) {
          call.WriteData(key).Write(field_count).Write(nearest)
              .Write(static_cast<std::int16_t>(partial_length)).Write(!output.empty());
        },
        output);
  }
  TReadScope read(*this);
  std::vector<std::uint8_t> key = std::move(find_key_);
  key.assign(static_cast<std::size_t>(GetKeySize()), 0);
  if (raw_key) {
    std::copy_n(key_or_record.begin(), std::min(key_or_record.size(), key.size()), key.begin());
  } else {
    BuildKey(key_or_record, key);
  }
  std::int32_t compared = 0;
  bool found = SearchBuiltKey(key, field_count, nearest, partial_length, compared);
  if (found && !nearest) {
    std::vector<std::uint8_t> current = std::move(find_found_key_);
    current.assign(key.size(), 0);
    key_layout_->BuildKey(CurrentRecord(), current);
    found = CompareKeys(current.data(), key.data(), compared) == 0;
    find_found_key_ = std::move(current);
  }
  find_key_ = std::move(key);
  if (!output.empty()) CopyCurrentRecord(output);
  return found;
}

}  // namespace dbe
