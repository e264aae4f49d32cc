// The cursor's record changes: handing the current record out for editing, and appending,
// modifying and deleting records with every index kept in step, the system values (RecordID,
// RecordHash, auto-increment) assigned and duplicate keys refused before anything is stored.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/records/record_write_guard.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/abort_exception.h"

namespace dbe {
namespace {

// The value after last: 2147483647 is followed by 1, never by 0 or a negative value.
std::int32_t NextCounter(std::int32_t last) {
  return last >= std::numeric_limits<std::int32_t>::max() || last < 0 ? 1 : last + 1;
}

// Slots past the end locked at once by an append inside a transaction.
constexpr std::int32_t kAppendLocksAhead = 256;

bool IsAutoIncrement(const TFieldDescriptor& field) {
  return field.DataType == kDataTypeInteger && field.SubType == kSubTypeAutoInc;
}

// Releases the pinned slot however the write ends.
class TPinnedRecord {
 public:
  TPinnedRecord(TDataFile& file, TRecord* record) : file_(file), record_(record) {}
  TPinnedRecord(const TPinnedRecord&) = delete;
  TPinnedRecord& operator=(const TPinnedRecord&) = delete;
  ~TPinnedRecord() { file_.ReleaseBuffer(record_); }
  TRecord& operator*() const { return *record_; }

 private:
  TDataFile& file_;
  TRecord* record_;
};

}  // namespace

// The caller's record as it will be stored: the status byte is the store's own, whatever the
// caller's buffer held there.
void TDataCursor::MakeAfterImage(std::span<const std::uint8_t> record, std::size_t size) {
  // Every write's image has the record size: once the storage has it, only the bytes move.
  after_image_.resize(size);
  std::copy_n(record.begin(), size, after_image_.begin());
  after_image_[0] = ResultSetRecords ? kRecordQueryWritten : kRecordActive;
}

std::int32_t TDataCursor::StoredRecordSize() const {
  return table_->DataFile().State().Header().RecordSize;
}

bool TDataCursor::KeptLayoutsFit() const {
  const TIndexFile& index_file = table_->IndexFile();
  const TDataFileHeader& state = table_->DataFile().State();
  const std::int32_t record_size = state.Header().RecordSize;
  const auto count = static_cast<std::size_t>(index_file.GetIndexCount() + 1);
  bool kept = index_layouts_.size() == count;
  for (std::size_t index = 0; kept && index < count; ++index) {
    const auto number = static_cast<std::int32_t>(index);
    kept = index_layouts_[index].Fits(number, index_file.GetIndexDescriptor(number),
                                      state.Fields(), record_size, locale_);
  }
  return kept;
}

const std::vector<TKeyLayout>& TDataCursor::IndexLayouts() const {
  // Every write asks: while no definition has moved, the layouts made last time still fit.
  const std::uint64_t version = table_->DefinitionsVersion();
  if (!index_layouts_.empty() && version == layouts_version_ && locale_ == layouts_locale_) {
    assert(KeptLayoutsFit());
    return index_layouts_;
  }
  if (!KeptLayoutsFit()) MakeIndexLayouts();
  layouts_version_ = version;
  layouts_locale_ = locale_;
  text_indexed_ = table_->IndexFile().GetIndexDescriptor(kTextIndexEntry).FieldCount != 0;
  return index_layouts_;
}

void TDataCursor::MakeIndexLayouts() const {
  movable_layouts_known_ = false;
  const TIndexFile& index_file = table_->IndexFile();
  const TDataFileHeader& state = table_->DataFile().State();
  const std::int32_t record_size = state.Header().RecordSize;
  const auto count = static_cast<std::size_t>(index_file.GetIndexCount() + 1);
  index_layouts_.clear();
  for (std::size_t index = 0; index < count; ++index) {
    const auto number = static_cast<std::int32_t>(index);
    auto layout = TKeyLayout::Make(number, index_file.GetIndexDescriptor(number), state.Fields(),
                                   record_size, locale_);
    if (!layout) {
      index_layouts_.clear();
      RaiseError(LEDRA_HEADERCORRUPT);
    }
    index_layouts_.push_back(std::move(*layout));
  }
}

TMD5Digest TDataCursor::ComputeRecordHash(std::span<const std::uint8_t> record) {
  const auto size = static_cast<std::size_t>(StoredRecordSize());
  if (record.size() < size) RaiseError(LEDRA_HEADERCORRUPT);
  if (!table_->HasBlobFields()) {
    return MD5DigestBuffer(record.subspan(kRecordPrefixSize, size - kRecordPrefixSize));
  }
  // BLOB references change with every write of the BLOB data: they count as zeros.
  scratch_.assign(size, 0);
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    if (field.DataType == kDataTypeBlob || field.Hidden || field.Computed) continue;
    const std::size_t start = field.Offset;
    const std::size_t end = std::min(size, start + 1 + field.PhysicalSize);
    if (start >= end) continue;
    std::copy(record.begin() + static_cast<std::ptrdiff_t>(start),
              record.begin() + static_cast<std::ptrdiff_t>(end),
              scratch_.begin() + static_cast<std::ptrdiff_t>(start));
  }
  return MD5DigestBuffer(std::span(scratch_).subspan(kRecordPrefixSize));
}

bool TDataCursor::RecordChanged(std::span<const std::uint8_t> record) {
  if (table_->Exclusive) return false;
  const std::int32_t slot = GetPhysicalRecordNumber();
  if (slot == 0) return false;
  if (record.size() < kRecordPrefixSize) static_cast<void>(DecodeRecordPrefix(record));  // raises
  const TRecordHandle stored(table_->DataFile(), slot, TRecordUse::kRead);
  if (stored->GetRecordStatus() == kRecordDeleted) return true;
  // The hashes compared where they lie: GetRecordStatus found the stored prefix whole.
  const auto hash_of = [](std::span<const std::uint8_t> bytes) {
    return bytes.subspan(kRecordHashAt, std::tuple_size_v<TMD5Digest>);
  };
  return !std::ranges::equal(hash_of(record), hash_of(stored.Bytes()));
}

bool TDataCursor::IndexRefusesDuplicates(std::size_t index) {
  return index == 0 ||
         table_->IndexFile().GetIndexDescriptor(static_cast<std::int32_t>(index)).Unique;
}

void TDataCursor::RaiseKeyViolation(std::size_t index) {
  const TIndexDescriptor& descriptor =
      table_->IndexFile().GetIndexDescriptor(static_cast<std::int32_t>(index));
  const std::string name = descriptor.Name.empty() ? "Primary" : descriptor.Name;
  GetSession().DataEngine().RaiseError(
      LEDRA_KEYVIOL,
      {.DatabaseName = directory_->GetPath(), .TableName = GetTableName(), .IndexName = name});
}

void TDataCursor::SetModifiedFields(std::span<const std::int32_t> field_numbers) {
  modified_fields_.assign(field_numbers.begin(), field_numbers.end());
  movable_layouts_known_ = false;
}

void TDataCursor::ClearModifiedFields() {
  modified_fields_.clear();
  movable_layouts_known_ = false;
}

bool TDataCursor::NoteMovedKeys(const std::vector<TKeyLayout>& layouts,
                                std::span<const std::uint8_t> old,
                                std::span<const std::uint8_t> after) {
  moved_key_indexes_.clear();
  bool refusing = false;
  std::size_t used = 0;  // moved_keys_ keeps its size from row to row: only used is counted
  const auto note = [&](std::size_t index) {
    const TKeyLayout& layout = layouts[index];
    const auto size = static_cast<std::size_t>(layout.KeySize());
    if (moved_keys_.size() < used + 2 * size) moved_keys_.resize(used + 2 * size);
    // BuildKey writes every byte of both keys.
    std::uint8_t* const old_key = moved_keys_.data() + used;
    layout.BuildKey(old, std::span(old_key, size));
    layout.BuildKey(after, std::span(old_key + size, size));
    if (layout.CompareKeys(old_key, old_key + size, layout.KeySize()) == 0) return;
    moved_key_indexes_.push_back(index);
    used += 2 * size;
    // The layout carries its index's uniqueness (it is remade when the definition changes).
    refusing = refusing || index == 0 || layout.Unique();
  };
  // Kept RecordIDs may differ in the RecordID that ends the keys of indexes that are not unique.
  if (!modified_fields_.empty() && !KeepRecordIDs) {
    // Where the fields a walk assigns are known, an index with none of them is passed over
    // unread, and one with some has its keys built and compared at once.
    if (!movable_layouts_known_) FindMovableKeyLayouts(layouts);
    for (const std::size_t index : movable_layouts_) note(index);
    assert([&] {
      for (std::size_t index = 0; index < layouts.size(); ++index) {
        if (std::ranges::find(movable_layouts_, index) == movable_layouts_.end() &&
            !layouts[index].SameKeyBytes(old, after)) {
          return false;
        }
      }
      return true;
    }());
    return refusing;
  }
  for (std::size_t index = 0; index < layouts.size(); ++index) {
    // Most updates leave most keys' fields alone: no key is built for those.
    if (!layouts[index].SameKeyBytes(old, after)) note(index);
  }
  return refusing;
}

void TDataCursor::FindMovableKeyLayouts(const std::vector<TKeyLayout>& layouts) {
  movable_layouts_.clear();
  for (std::size_t index = 0; index < layouts.size(); ++index) {
    // A system field (the RecordHash) changes with every write.
    if (std::ranges::any_of(layouts[index].Fields(), [&](const TKeyField& key) {
          return key.IsSystem || std::ranges::find(modified_fields_, key.Field.FieldNumber) !=
                                     modified_fields_.end();
        })) {
      movable_layouts_.push_back(index);
    }
  }
  movable_layouts_known_ = true;
}

void TDataCursor::RaiseDuplicateKeys(const std::vector<TKeyLayout>& layouts) {
  TIndexFile& index_file = table_->IndexFile();
  std::size_t at = 0;
  for (const std::size_t index : moved_key_indexes_) {
    const TKeyLayout& layout = layouts[index];
    const auto size = static_cast<std::size_t>(layout.KeySize());
    const std::uint8_t* new_key = moved_keys_.data() + at + size;
    at += 2 * size;
    // The layout carries its index's uniqueness (it is remade when the definition changes).
    if (index != 0 && !layout.Unique()) continue;
    if (TIndexTree(index_file, layout).KeyExists(new_key)) RaiseKeyViolation(index);
  }
}

void TDataCursor::BeginWrite(bool load_record) {
  if (table_->InTransaction) {
    if (CheckForChanges()) ResetState();
  } else {
    WriteLockTable();
  }
  // The write compares with and restores the record as it stands now.
  if (load_record) LoadDeferredRecord();
}

// The written record becomes the current one, with room for and values of its computed fields.
bool TDataCursor::BeforeImageRead() const {
  return (!NoTriggers && GetSession().DataEngine().HasTriggerHook()) || table_->HasBlobFields();
}

void TDataCursor::TakeWrittenRecord(std::span<const std::uint8_t> after) {
  DropDeferredRecord();
  current_record_.assign(after.begin(), after.end());
  current_record_.resize(static_cast<std::size_t>(GetRecordSize()), 0);
  ComputeFields(current_record_);
}

void TDataCursor::EndWrite() {
  if (!table_->InTransaction) WriteUnlockTable();
}

void TDataCursor::AbandonWrite(std::int32_t locked_slot, bool keep_before_image) {
  if (!keep_before_image) before_image_.clear();
  // A failure while giving the locks back must not hide the one being reported.
  try {
    if (locked_slot != 0) UnlockRecord(locked_slot);
  } catch (const std::exception&) {
  }
  try {
    EndWrite();
  } catch (const std::exception&) {
  }
}

// After a write the tree under the navigator changed: it stands again on the key of the current
// record (the written one with reposition, else the one it stood on). A write that left the
// navigator's own index as it was leaves its position and range standing, unless a list of
// visible keys (which the write may have changed) decides the view. A view held through the
// writes keeps its list as it was, so the position stands even on a key the write took out of
// the walked index: moves over a list find their leaf again from its keys.
void TDataCursor::Reposition(bool reposition, bool walked_index_changed,
                             std::int32_t written_slot) {
  if (natural_ != nullptr) {
    RebuildNaturalOrder();
    if (reposition) natural_->Seek(ReadInt32LE(std::span(CurrentRecord()).subspan(1, 4)));
    ResyncNaturalOrder();
    return;
  }
  if (navigator_ == nullptr) return;
  const bool has_list = navigator_->VisibleKeys() != nullptr;
  const bool list_held =
      has_list && filter_hooks_ != nullptr && filter_hooks_->ViewHeldThroughWrites();
  if (!reposition && (list_held || (!walked_index_changed && !has_list))) {
    // A deleted record stays as the delete left it: its slot is free now.
    if (current_record_[kStatusAt] == kRecordDeleted) return;
    // Still on the record written: without BLOB references or computed fields to settle, the
    // image the cursor took (its record number in it) is what a read would give.
    if (written_slot == 0 || table_->HasBlobFields() || fields_.HasComputedFields ||
        GetPhysicalRecordNumber() != written_slot) {
      LoadCurrentRecord();
    }
    return;
  }
  navigator_->RecalcRange();
  if (!reposition) {
    Resync();
    return;
  }
  std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
  key_layout_->BuildKey(CurrentRecord(), key);
  SeekKey(key.data(), true, false);
  LoadCurrentRecord();
}

TErrorCode TDataCursor::GetCurrentRecord(std::span<std::uint8_t> record, bool for_edit) {
  if (remote_) return RemoteCurrentRecord(REQUEST_GETCURRECORD, record, for_edit);
  BeginRead();
  try {
    const std::int32_t slot = GetPhysicalRecordNumber();
    // Before the first or after the last record the slot is still that of the record at the
    // end, which the caller was not given (its buffer is cleared): there is nothing to edit.
    if (for_edit && slot != 0 && !Bof() && !Eof()) {
      before_image_ = CurrentRecord();
      before_slot_ = slot;
      const bool pessimistic = GetSession().LockProtocol() == lpPessimistic;
      if (pessimistic && edit_lock_slot_ != slot) {
        if (edit_lock_slot_ != 0) CancelRecord();  // a new edit ends the one before
        LockRecord(slot);
        edit_lock_slot_ = slot;
      }
      if (RecordChanged(record)) {
        CancelRecord();
        RaiseError(LEDRA_KEYORRECDELETED);
      }
    }
    TErrorCode result = 0;
    const bool bof = Bof();
    const bool eof = Eof();
    if (bof && eof) {
      result = LEDRA_NOCURRREC;
    } else if (bof) {
      result = kAtBeginning;
    } else if (eof) {
      result = kAtEnd;
    }
    if (result != 0) {
      ClearRecordBuffer(record);
    } else {
      CopyCurrentRecord(record);
    }
    ReadUnlockTable();
    return result;
  } catch (...) {
    ReadUnlockTable();
    throw;
  }
}

TErrorCode TDataCursor::CloneCurrentRecord(std::span<std::uint8_t> record) {
  if (remote_) return RemoteCurrentRecord(REQUEST_CLONECURRECORD, record, false);
  BeginRead();
  TErrorCode result = 0;
  if (Bof() || Eof() || GetPhysicalRecordNumber() == 0) {
    result = LEDRA_NOCURRREC;
  } else {
    LoadCurrentRecord();
  }
  ReadUnlockTable();
  if (result != 0 || record.empty()) return result;
  ClearRecordBuffer(record);
  std::vector<std::uint8_t> value;
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    // New auto-increment values come from the append; BLOB data is not shared between records.
    if (IsAutoIncrement(field) || field.DataType == kDataTypeBlob) continue;
    value.assign(static_cast<std::size_t>(field.PhysicalSize) + 1, 0);
    if (GetTableField(field.FieldNumber, CurrentRecord(), value)) continue;  // NULL
    PutTableField(field.FieldNumber, record, std::span<const std::uint8_t>(value));
  }
  CopyBlobValues(CurrentRecord(), record);
  return 0;
}

void TDataCursor::CancelRecord() {
  if (remote_) return RemoteRequest(REQUEST_CANCELRECORD, false, {}, {});
  const std::int32_t slot = edit_lock_slot_;
  edit_lock_slot_ = 0;
  before_image_.clear();
  if (Active() && slot != 0) UnlockRecord(slot);
}

template <typename Write>
void TDataCursor::RunWrite(std::int32_t error_kind, std::span<std::uint8_t> record,
                           bool keep_before_image, const Write& write) {
  for (;;) {
    try {
      write();
      return;
    } catch (const classlib::Exception& error) {
      if (!keep_before_image) before_image_.clear();
      if (NoTriggers || !Active()) throw;
      std::int32_t action = 0;
      const std::int32_t record_number = error_kind == 0 ? -1 : before_slot_;
      GetSession().DataEngine().CallTriggerError(error_kind, GetSession(), action, error,
                                                 record.data(), record_number, this, directory_);
      if (action == 1) throw classlib::EAbort();
      if (action != 2) throw;
    }
  }
}

void TDataCursor::AppendRecord(std::span<std::uint8_t> record, bool reposition,
                               bool compute_hash, bool skip_unique_check,
                               bool keep_auto_increment, bool keep_prefix_value) {
  if (remote_) {
    return RemoteWriteRecord(REQUEST_APPENDRECORD, record, [&](TRemoteCall& call) {
      call.Write(reposition).Write(compute_hash).Write(skip_unique_check)
          .Write(keep_auto_increment).Write(keep_prefix_value);
    });
  }
  RunWrite(0, record, false, [&] {
    DoAppend(record, reposition, compute_hash, skip_unique_check, keep_auto_increment,
             keep_prefix_value);
  });
}

void TDataCursor::ModifyRecord(std::span<std::uint8_t> record, bool unlock_after,
                               bool reposition, bool skip_unique_check) {
  if (remote_) {
    return RemoteWriteRecord(REQUEST_MODIFYRECORD, record, [&](TRemoteCall& call) {
      call.Write(unlock_after).Write(reposition).Write(skip_unique_check);
    });
  }
  // The before image survives a failure: a retry compares against it again.
  RunWrite(1, record, true,
           [&] { DoModify(record, unlock_after, reposition, skip_unique_check); });
}

void TDataCursor::DeleteRecord(std::span<std::uint8_t> record, bool reposition) {
  if (remote_) {
    return RemoteWriteRecord(REQUEST_DELETERECORD, record,
                             [&](TRemoteCall& call) { call.Write(reposition); });
  }
  RunWrite(3, record, false, [&] { DoDelete(record, reposition); });
}

void TDataCursor::CallTrigger(std::int32_t kind, std::uint8_t* new_record,
                              const std::uint8_t* old_record, std::int32_t record_number) {
  if (NoTriggers) return;
  TDataSession& session = GetSession();
  // Without a hook a trigger call costs nothing but its own set-up: that is left out per row.
  if (!session.DataEngine().HasTriggerHook()) return;
  session.DataEngine().CallTrigger(kind, session, new_record, old_record, record_number, this,
                                   directory_);
}

void TDataCursor::InsertRecordKeys(const std::vector<TKeyLayout>& layouts,
                                   std::span<const std::uint8_t> record, std::int32_t slot,
                                   bool skip_unique_check,
                                   std::span<TIndexTree> right_end_trees) {
  TIndexFile& index_file = table_->IndexFile();
  std::vector<std::uint8_t>& key = key_bytes_;
  for (std::size_t index = 0; index < layouts.size(); ++index) {
    const TKeyLayout& layout = layouts[index];
    key.resize(static_cast<std::size_t>(layout.KeySize()));  // BuildKey writes every byte
    layout.BuildKey(record, key);
    const auto insert = [&](TIndexTree& tree) {
      if (skip_unique_check || !IndexRefusesDuplicates(index)) {
        tree.InsertKey(key.data(), slot);
      } else if (!tree.InsertNewKey(key.data(), slot)) {
        RaiseKeyViolation(index);
      }
    };
    // A plain local tree: an empty std::optional of one still clears its whole path per key.
    if (right_end_trees.empty()) {
      TIndexTree tree(index_file, layout);
      insert(tree);
    } else if (!right_end_trees[index].AppendNextKey(key.data(), slot)) {
      insert(right_end_trees[index]);
    }
  }
}

void TDataCursor::DoAppend(std::span<std::uint8_t> record, bool reposition, bool compute_hash,
                           bool skip_unique_check, bool keep_auto_increment,
                           bool keep_prefix_value) {
  if (!Active()) RaiseError(LEDRA_HEADERCORRUPT);
  if (ReadOnly) RaiseError(LEDRA_OSEACCES, GetTableName());
  LoadDeferredRecord();  // a failed write puts the record back as it was
  const auto size = static_cast<std::size_t>(StoredRecordSize());
  if (record.size() < size) RaiseError(LEDRA_HEADERCORRUPT);
  // A new record has nothing before it: the triggers see a cleared image, made only when a
  // trigger will read it.
  const auto triggers_run = [this] {
    return !NoTriggers && GetSession().DataEngine().HasTriggerHook();
  };
  before_slot_ = 0;
  if (triggers_run()) {
    before_image_.assign(static_cast<std::size_t>(GetRecordSize()), 0);
    CallTrigger(0, record.data(), before_image_.data(), -1);
  }
  TDataFile& data_file = table_->DataFile();
  TDataFileHeader& state = data_file.State();
  BeginWrite();
  const std::int32_t slot = state.GetFreeRecord();
  bool locked = false;
  try {
    // Appends inside a transaction take the slots after the end one after the other: their
    // locks come in runs, not one call each.
    if (state.Header().FirstFreeRecord == 0 && !table_->IsRecordLockKept(slot)) {
      LockRecordsAhead(slot, slot + (kAppendLocksAhead - 1));
    }
    // A slot whose lock the transaction keeps is written under that lock: no take and give
    // back around the write.
    locked = LockRecordForWrite(slot);
    MakeAfterImage(record, size);
    std::vector<std::uint8_t>& after = after_image_;
    if (!keep_prefix_value) WriteInt32LE(0, std::span(after).subspan(1, 4));
    std::int32_t last_auto_inc = state.LastAutoInc();
    bool has_auto_inc = false;
    std::array<std::uint8_t, 4> value{};
    for (const TFieldDescriptor& field : state.Fields()) {
      if (!IsAutoIncrement(field)) continue;
      has_auto_inc = true;
      if (!keep_auto_increment && GetTableField(field.FieldNumber, after, value)) {  // NULL
        last_auto_inc = NextCounter(last_auto_inc);
        WriteInt32LE(last_auto_inc, value);
        PutTableField(field.FieldNumber, after, std::span<const std::uint8_t>(value));
      }
      if (!GetTableField(field.FieldNumber, after, value)) {
        last_auto_inc = std::max(last_auto_inc, ReadInt32LE(value));
      }
    }
    if (fields_.HasConstraints && !NoConstraints) CheckConstraints(after);
    const std::int32_t record_id =
        KeepRecordIDs ? RecordIDOf(after) : NextCounter(state.LastRecordID());
    WriteInt32LE(record_id, std::span(after).subspan(kRecordIDAt, 4));
    if (compute_hash) {
      const TMD5Digest hash = ComputeRecordHash(after);
      std::copy(hash.begin(), hash.end(), after.begin() + 9);
    }
    // A refused key fails the write below, which puts back everything it stored: the test of
    // each unique index rides on the descent of its insert.
    // A cursor left on no record keeps its own record untouched until the write stands: there
    // is nothing to put back then.
    const bool stays_nowhere = StaysOnNoRecordAfterAppend(reposition);
    const bool has_blob_fields = table_->HasBlobFields();
    TRecordWriteGuard write_guard(*table_, current_record_, saved_current_,
                                  stays_nowhere ? TRecordWriteGuard::TPutBack::kNone
                                                : TRecordWriteGuard::TPutBack::kCopyNow);
    TRecord* taken = nullptr;
    if (!data_file.TakeFreeRecord(nullptr, taken)) RaiseError(LEDRA_HEADERCORRUPT);
    {
      const TPinnedRecord stored(data_file, taken);
      // Only a table with BLOB fields has references to carry over (and BLOBs to store, below),
      // only one with a text index words to add: a row of any other asks nothing of either.
      if (has_blob_fields) {
        CopyBlobReferences(std::span((*stored).Data(), after.size()), after, true);
      }
      // The after image holds the status (MakeAfterImage) and the prefix value already.
      (*stored).TakeImage(after);
    }
    state.IncRecordCount();
    if (has_auto_inc) state.SetLastAutoInc(last_auto_inc);
    // An assigned RecordID is the new last one even past the wrap; a kept one only raises it.
    if (!KeepRecordIDs || record_id > state.LastRecordID()) state.SetLastRecordID(record_id);
    // Taken before the keys go in: the count of the walked index's keys then still stands.
    const bool range_counted = stays_nowhere && navigator_->RangeCountStands() && key_layout_ &&
                               key_layout_->IndexNumber() != kTextIndexEntry;
    InsertRecordKeys(IndexLayouts(), after, slot, skip_unique_check, {});
    if (has_auto_inc) GetSession().LastAutoInc = last_auto_inc;
    if (TextIndexed()) AddRecordTextWords(after, slot, record);
    // The written image carries its record number, as every record the cursor reads does.
    WriteInt32LE(slot, std::span(after).subspan(kPrefixValueAt, 4));
    TStoredBlobs stored_blobs(stored_blobs_);
    const bool blobs_written =
        has_blob_fields && StoreRecordBlobs(record, after, slot, after, stored_blobs);
    if (!stays_nowhere) TakeWrittenRecord(after);
    WriteInt32LE(slot, record.subspan(1, 4));
    FlushBuffers(false, false, true, true, blobs_written);
    write_guard.Commit();
    KeepStoredBlobs(record, slot, stored_blobs);
    if (locked) UnlockRecord(slot);
    locked = false;
    KeepFiltersInStep(slot, {}, false);
    if (stays_nowhere) {
      SettleOnNothingAfterAppend(range_counted);
    } else {
      Reposition(reposition, true);
    }
  } catch (...) {
    AbandonWrite(locked ? slot : 0, false);
    throw;
  }
  EndWrite();
  if (triggers_run()) {
    before_image_.assign(static_cast<std::size_t>(GetRecordSize()), 0);
    CallTrigger(1, current_record_.data(), before_image_.data(), slot);
  }
  before_image_.clear();
}

void TDataCursor::DoModify(std::span<std::uint8_t> record, bool unlock_after, bool reposition,
                           bool skip_unique_check) {
  if (!Active()) RaiseError(LEDRA_HEADERCORRUPT);
  if (ReadOnly) RaiseError(LEDRA_OSEACCES, GetTableName());
  LoadDeferredRecord();
  const std::int32_t edited_slot = GetPhysicalRecordNumber();
  const bool optimistic = GetSession().LockProtocol() == lpOptimistic;
  if (before_image_.empty()) {  // no edit began: the record as the cursor holds it
    before_slot_ = edited_slot;
    // Only the optimistic check, a trigger and the release of BLOB handles read the image:
    // without them the write needs no copy of the record (the old image serves it).
    if (optimistic || BeforeImageRead()) before_image_ = current_record_;
  }
  CallTrigger(2, record.data(), before_image_.data(), edited_slot);
  const auto size = static_cast<std::size_t>(StoredRecordSize());
  if (record.size() < size) RaiseError(LEDRA_HEADERCORRUPT);
  TDataFile& data_file = table_->DataFile();
  BeginWrite();
  const std::int32_t slot = GetPhysicalRecordNumber();
  bool optimistic_lock = false;
  try {
    if (slot == 0) RaiseError(LEDRA_NOCURRREC);
    if (optimistic) {
      const std::span<const std::uint8_t> edited =
          before_image_.empty() ? std::span<const std::uint8_t>(record) : before_image_;
      if (RecordChanged(edited)) RaiseError(LEDRA_KEYORRECDELETED);
      optimistic_lock = LockRecordForWrite(slot);
    }
    MakeAfterImage(record, size);
    // The current record is the old image, read in place: no copy of it is made. The two
    // spans keep their bytes when the vectors exchange them below.
    const std::span<std::uint8_t> after(after_image_);
    const std::span<const std::uint8_t> old = std::span(current_record_).first(size);
    if (fields_.HasConstraints && !NoConstraints) CheckConstraints(after);
    if (!KeepRecordIDs) {
      std::copy_n(old.begin() + kRecordIDAt, 4, after.begin() + kRecordIDAt);
    }
    if (!ResultSetRecords) {
      const TMD5Digest hash = ComputeRecordHash(after);
      std::copy(hash.begin(), hash.end(), after.begin() + 9);
    }
    const std::vector<TKeyLayout>& layouts = IndexLayouts();
    const bool moved_refusing = NoteMovedKeys(layouts, old, after);
    if (!skip_unique_check && moved_refusing) RaiseDuplicateKeys(layouts);
    // From here the written image is the current record and the old one waits in the after
    // image's storage, from where the guard exchanges it back when the write fails.
    TRecordWriteGuard write_guard(*table_, current_record_, after_image_,
                                  TRecordWriteGuard::TPutBack::kSavedAlready);
    DropDeferredRecord();
    current_record_.swap(after_image_);
    {
      const TRecordHandle stored(data_file, slot);
      std::copy(after.begin(), after.end(), stored->Data());
      stored->SetStatus(ResultSetRecords ? kRecordQueryWritten : kRecordActive);
      stored->SetPrefixValue(ReadInt32LE(std::span(after).subspan(1, 4)));
    }
    TDataFileHeader& state = data_file.State();
    if (RecordIDOf(after) > state.LastRecordID()) state.SetLastRecordID(RecordIDOf(after));
    TIndexFile& index_file = table_->IndexFile();
    bool index_changed = !moved_key_indexes_.empty();
    bool walked_index_changed = false;
    std::size_t at = 0;
    // Rows updated one after another mostly move their keys along the same way down.
    if (moved_key_hints_.size() < layouts.size()) moved_key_hints_.resize(layouts.size());
    for (const std::size_t index : moved_key_indexes_) {
      const TKeyLayout& layout = layouts[index];
      const std::uint8_t* old_key = moved_keys_.data() + at;
      at += 2 * static_cast<std::size_t>(layout.KeySize());
      TIndexTree(index_file, layout)
          .ReplaceKey(old_key, old_key + layout.KeySize(), slot, &moved_key_hints_[index]);
      if (key_layout_ && layout.IndexNumber() == key_layout_->IndexNumber()) {
        walked_index_changed = true;
      }
    }
    if (TextIndexed() && UpdateRecordTextWords(old, after, slot, record)) index_changed = true;
    // The written image carries its record number, as every record the cursor reads does; only
    // a table with BLOB fields has more to store.
    WriteInt32LE(slot, after.subspan(kPrefixValueAt, 4));
    TStoredBlobs stored_blobs(stored_blobs_);
    const bool blobs_written =
        table_->HasBlobFields() && StoreRecordBlobs(record, after, slot, old, stored_blobs);
    // The written image becomes the current record as TakeWrittenRecord makes it; the old
    // one stays readable in the after image's storage until the next write.
    current_record_.resize(static_cast<std::size_t>(GetRecordSize()), 0);
    ComputeFields(current_record_);
    FlushBuffers(false, false, true, index_changed, blobs_written);
    write_guard.Commit();
    KeepStoredBlobs(record, slot, stored_blobs);
    if (!optimistic && unlock_after && edit_lock_slot_ != 0) {
      edit_lock_slot_ = 0;
      UnlockRecord(slot);
    }
    if (optimistic_lock) UnlockRecord(slot);
    optimistic_lock = false;
    KeepFiltersInStep(slot, old, false);
    Reposition(reposition, walked_index_changed, slot);
  } catch (...) {
    // The before image stays: a retry of the modify still compares against it.
    AbandonWrite(optimistic_lock ? slot : 0, true);
    throw;
  }
  EndWrite();
  CallTrigger(3, current_record_.data(), before_image_.data(), slot);
  // Without a before image (no edit, trigger or BLOB field asked for one) there is no handle.
  if (!NoTriggers && !before_image_.empty()) ReleaseBlobHandles(before_image_, true);
  before_image_.clear();
}

bool TDataCursor::RemoveStoredRecord(std::int32_t slot, std::span<const std::uint8_t> record,
                                     std::int32_t kept_index,
                                     std::optional<TIndexTree::TKeyGap>* walked_gap,
                                     std::span<std::uint8_t> freed_image) {
  TIndexFile& index_file = table_->IndexFile();
  TDataFile& data_file = table_->DataFile();
  const TRecordHandle stored(data_file, slot, TRecordUse::kRead);
  // Without a record of the caller's the keys come from the stored one, pinned meanwhile: its
  // first record size bytes are what a read of it gives but for the prefix, which no key holds.
  if (record.empty()) {
    const auto size = static_cast<std::size_t>(StoredRecordSize());
    if (stored.Bytes().size() < size || stored->GetRecordStatus() == kRecordDeleted) {
      data_file.RaiseCorrupt();
    }
    record = stored.Bytes().first(size);
  }
  std::vector<std::uint8_t>& key_bytes = key_bytes_;
  const std::vector<TKeyLayout>& layouts = IndexLayouts();
  if (removal_hints_.size() < layouts.size()) removal_hints_.resize(layouts.size());
  for (std::size_t index = 0; index < layouts.size(); ++index) {
    const TKeyLayout& layout = layouts[index];
    if (layout.IndexNumber() == kept_index) continue;
    // One buffer of the widest key so far: the indexes' sizes alternate row after row, and a
    // buffer cut to each would zero its tail again every time it grew back.
    const auto size = static_cast<std::size_t>(layout.KeySize());
    if (key_bytes.size() < size) key_bytes.resize(size);
    const std::span<std::uint8_t> key = std::span(key_bytes).first(size);
    layout.BuildKey(record, key);  // writes every byte
    // The walked index's key is usually where the navigator found it: no leaf search then.
    const bool walked = navigator_ != nullptr && natural_ == nullptr && key_layout_ &&
                        layout.IndexNumber() == key_layout_->IndexNumber() &&
                        navigator_->HasCurrent() &&
                        std::ranges::equal(navigator_->CurrentKey(), key);
    // Another index's keys of rows deleted in a row lie mostly in neighbouring leaves (a
    // secondary index of groups the rows take by turns): its last removal's way is a guess too.
    const TIndexTree::TKeyGap gap = TIndexTree(index_file, layout).DeleteKey(
        key.data(), walked ? navigator_->CurrentEntry() : TIndexLeafEntry{}, slot,
        walked ? &walked_removal_hint_ : &removal_hints_[index]);
    if (walked && walked_gap != nullptr) *walked_gap = gap;
  }
  if (kept_index != kTextIndexEntry && TextIndexed()) DeleteRecordTextWords(record);
  data_file.State().DecRecordCount();
  // Read before the chains are emptied: the memo words above came from them.
  const bool blobs_emptied = table_->HasBlobFields() && EmptyStoredBlobs(slot);
  data_file.PutFreeRecord(*stored, ResultSetRecords);
  const std::span<const std::uint8_t> bytes = stored.Bytes();
  const std::size_t copied = std::min(bytes.size(), freed_image.size());
  std::copy_n(bytes.begin(), copied, freed_image.begin());
  // Past a shorter stored record zeros, as a read leaves them.
  std::fill(freed_image.begin() + static_cast<std::ptrdiff_t>(copied), freed_image.end(),
            std::uint8_t{0});
  return blobs_emptied;
}

// Reposition after the cursor's own delete of its walked key, with no filters (so no list of
// visible keys) and no reposition asked: the range counted again (one less where the count
// stood before), and the cursor on the key after the removed one, found from the gap the
// removal left where it tells, else by a seek.
void TDataCursor::SettleAfterOwnDelete(bool range_counted) {
  if (natural_ != nullptr || navigator_ == nullptr || navigator_->VisibleKeys() != nullptr) {
    Reposition(false, true);
    return;
  }
  if (range_counted) {
    navigator_->RecalcRangeAfterOwnRemoval();
  } else {
    navigator_->RecalcRange();
  }
  if (navigator_->StandAfterOwnRemoval()) {
    LoadCurrentRecord();
  } else {
    Resync();
  }
}

// Whether a delete needs no more of the record than its keys: no trigger hook to hand it to,
// no BLOB chains, text words or filters to take it out of. The keys then come from the
// stored record, and a read of it that the last move put off never happens.
bool TDataCursor::DeleteNeedsKeysAlone() {
  if ((!NoTriggers && GetSession().DataEngine().HasTriggerHook()) || table_->HasBlobFields() ||
      filter_hooks_ != nullptr) {
    return false;
  }
  IndexLayouts();  // TextIndexed() answers for the definitions as they are
  return !TextIndexed();
}

void TDataCursor::DoDelete(std::span<std::uint8_t> record, bool reposition) {
  if (!Active()) RaiseError(LEDRA_HEADERCORRUPT);
  if (ReadOnly) RaiseError(LEDRA_OSEACCES, GetTableName());
  const bool keys_alone = deferred_slot_ != 0 && DeleteNeedsKeysAlone();
  if (!keys_alone) {
    LoadDeferredRecord();
    before_image_ = current_record_;
  }
  before_slot_ = GetPhysicalRecordNumber();
  if (!keys_alone) CallTrigger(4, current_record_.data(), before_image_.data(), before_slot_);
  BeginWrite(!keys_alone);
  const std::int32_t slot = GetPhysicalRecordNumber();
  bool locked = false;
  bool from_store = false;
  try {
    if (slot == 0 || (Bof() && Eof())) {
      ClearRecordBuffer(record);
      RaiseError(LEDRA_NOCURRREC);
    }
    locked = LockRecordForWrite(slot);
    if (!record.empty() && RecordChanged(record)) RaiseError(LEDRA_KEYORRECDELETED);
    // The record still put off is the one deleted (the write's lock and refresh may have moved
    // or read it): its keys come from its slot, and the cursor reads the next one anyway.
    from_store = keys_alone && deferred_slot_ == slot;
    if (!from_store) LoadDeferredRecord();
    std::span<const std::uint8_t> old;
    if (!from_store) {
      const auto size = static_cast<std::size_t>(StoredRecordSize());
      old_image_.assign(current_record_.begin(),
                        current_record_.begin() + static_cast<std::ptrdiff_t>(size));
      old = old_image_;
    }
    TRecordWriteGuard write_guard(
        *table_, current_record_, saved_current_,
        from_store ? TRecordWriteGuard::TPutBack::kNone : TRecordWriteGuard::TPutBack::kCopyNow);
    std::optional<TIndexTree::TKeyGap> walked_gap;
    // The bounds counted after the last change still hold here: the removal takes one key of
    // the walked index off them.
    const bool range_counted = keys_alone && !reposition && natural_ == nullptr &&
                               navigator_ != nullptr && navigator_->RangeCountStands();
    // The cursor's copy becomes the freed slot's image, read while the slot is still at hand.
    const bool blobs_emptied = RemoveStoredRecord(slot, old, -1, &walked_gap, current_record_);
    FlushBuffers(false, false, true, true, blobs_emptied);
    write_guard.Commit();
    // The freed image stands now; a failed delete left the record to be read again. The
    // table's call for a put-off read stays for the next row's, which the settling below
    // mostly puts off at once (ForgetUnusedDeferredCall).
    if (from_store) deferred_slot_ = 0;
    // Only a delete that stands tells the navigator where its key was: a failed one puts the
    // pages back as they were.
    if (walked_gap) {
      navigator_->NoteCurrentKeyRemoved(*walked_gap, table_->IndexFile().KeyChanges());
    }
    if (locked) UnlockRecord(slot);
    locked = false;
    if (keys_alone && !reposition && walked_gap) {
      SettleAfterOwnDelete(range_counted);  // no filters to keep in step either
    } else {
      KeepFiltersInStep(slot, old, true);
      Reposition(reposition, true);
    }
    if (from_store) ForgetUnusedDeferredCall();
  } catch (...) {
    if (from_store) ForgetUnusedDeferredCall();
    AbandonWrite(locked ? slot : 0, false);
    throw;
  }
  EndWrite();
  if (!NoTriggers && !keys_alone) {
    // The cleared image is the trigger's own: a write it makes cannot move it.
    if (GetSession().DataEngine().HasTriggerHook()) {
      std::vector<std::uint8_t> cleared(static_cast<std::size_t>(GetRecordSize()), 0);
      CallTrigger(5, cleared.data(), before_image_.data(), slot);
    }
    ReleaseBlobHandles(before_image_, true);
  }
  before_image_.clear();
}

}  // namespace dbe
