// Adding and dropping the indexes of an exclusive table. A new index gets its keys from every
// live record in slot order; the index file is copied aside first, so that a build the user
// stops (or one that fails) leaves the index file as it was.
#include <array>
#include <exception>
#include <vector>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/cursor/table_definition_checks.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"

namespace dbe {
namespace {

bool IsLiveRecord(std::uint8_t status) {
  return status == kRecordActive || status == kRecordQueryWritten;
}

}  // namespace

std::int32_t TDataCursor::GetIndexCount() const {
  return Active() ? table_->IndexFile().GetIndexCount() : 0;
}

bool TDataCursor::HasDefaultPrimaryIndex() const {
  return Active() && table_->IndexFile().HasDefaultPrimaryIndex();
}

bool TDataCursor::IsIndexUnique(std::int32_t index_number) const {
  return GetIndexDesc(index_number).Unique;
}

// One index added to the cursor's table: the definition checked and stored, the keys of every
// live record inserted, and the end of the build, complete or stopped.
class TIndexBuild {
 public:
  TIndexBuild(TDataCursor& cursor, bool drop_duplicates)
      : cursor_(cursor), drop_duplicates_(drop_duplicates) {}

  // Before any index change, local or remote: the table open, pending work committed, the
  // table exclusive and writable.
  static void CheckChange(TDataCursor& cursor) {
    if (!cursor.Active()) cursor.RaiseError(LEDRA_HEADERCORRUPT);
    cursor.directory_->CommitBeforeMaintenance();
    cursor.CheckExclusive();
    cursor.CheckWritable();
  }

  // Requires: CheckChange.
  void Run(TIndexDescriptor& definition, bool primary) {
    TDataTable& table = *cursor_.table_;
    TIndexFile& index_file = table.IndexFile();
    const std::vector<TFieldDescriptor>& fields = table.DataFile().State().Fields();
    if (primary) {
      definition.Name.clear();
      definition.Unique = true;
    } else {
      definition.Name = TrimBlanks(definition.Name);
    }
    if (auto fault = CompleteIndex(definition,
                                   primary ? kPrimaryIndexMessageName : definition.Name,
                                   index_file.PageSize, fields)) {
      cursor_.RaiseFault(*fault);
    }
    std::array<bool, kMaxIndexFields> field_is_blob{};
    for (std::size_t i = 0; i < field_is_blob.size(); ++i) {
      const std::uint16_t number = definition.FieldNumbers[i];
      field_is_blob[i] = number >= 1 && number <= fields.size() &&
                         fields[number - 1u].DataType == kDataTypeBlob;
    }
    remembered_ = cursor_.active_index_;
    table.BeginIndexBackup(*cursor_.directory_);
    bool completed = false;
    try {
      if (primary) {
        // The RecordID index's pages would be lost with its definition: they go back first.
        if (index_file.HasDefaultPrimaryIndex() && index_file.GetRootPage(0) != 0) {
          cursor_.SelectIndex(0);
          TIndexTree(index_file, *cursor_.key_layout_).FreeAllPages();
        }
        index_file.SetPrimaryIndex(definition, field_is_blob);
      } else {
        index_file.AddSecondaryIndex(definition, field_is_blob);
      }
      built_ = primary ? 0 : index_file.GetIndexCount();
      cursor_.SelectIndex(built_);
      completed = BuildKeys();
    } catch (...) {
      // Whatever failed, the table keeps its old indexes; the failure itself is passed on.
      try {
        End(false);
      } catch (const std::exception&) {
      }
      throw;
    }
    End(completed);
  }

 private:
  // A record deleted during the build. When the build stops, the index file put back still
  // holds the record's keys, which must go as well.
  struct TRemovedRecord {
    std::int32_t Slot = 0;
    std::vector<std::uint8_t> Image;
  };

  // Inserts the key of every live record; false when the data-lost callback stopped the scan.
  bool BuildKeys() {
    TIndexFile& index_file = cursor_.table_->IndexFile();
    TDataFile& data_file = cursor_.table_->DataFile();
    const TKeyLayout& layout = *cursor_.key_layout_;
    const std::int32_t slots = data_file.GetLastBufferNumber();
    TIndexTree tree(index_file, layout);
    std::vector<std::uint8_t> key(static_cast<std::size_t>(layout.KeySize()), 0);
    std::vector<std::uint8_t> image;
    TCursorProgress progress(cursor_, slots);
    bool keep_going = true;
    bool stop_asking = false;
    for (std::int32_t slot = 1; slot <= slots && keep_going; ++slot) {
      try {
        if (ReadLiveRecord(slot, image)) {
          layout.BuildKey(image, key);
          if (!layout.Unique()) {
            tree.InsertKey(key.data(), slot);
          } else if (!tree.InsertNewKey(key.data(), slot)) {
            if (drop_duplicates_) {
              Remove(slot, image);
            } else {
              RaiseDuplicate();
            }
          }
        }
      } catch (const ELEDRAEngineError& error) {
        // Any other failure may have left a page of the new tree half-changed, and passing it
        // over would report an index without the record's key as built: the build ends and
        // the failure is passed on, with the index file put back.
        if (error.ErrorCode() != LEDRA_KEYVIOL) throw;
        if (!stop_asking) {
          cursor_.DoDataLost(kDataLostDuplicateKey, error.ErrorIndexName(), keep_going, stop_asking);
        }
        if (keep_going) Remove(slot, image);
      }
      progress.Report(slot);
    }
    if (keep_going) progress.Finish();
    return keep_going;
  }

  bool ReadLiveRecord(std::int32_t slot, std::vector<std::uint8_t>& image) {
    const TRecordHandle record(cursor_.table_->DataFile(), slot);
    if (!IsLiveRecord(record->GetRecordStatus())) return false;
    image.assign(record.Bytes().begin(), record.Bytes().end());
    return true;
  }

  [[noreturn]] void RaiseDuplicate() const {
    cursor_.GetSession().DataEngine().RaiseError(
        LEDRA_KEYVIOL,
        {.DatabaseName = cursor_.directory_->GetPath(),
         .TableName = cursor_.GetTableName(),
         .IndexName = built_ == 0 ? kPrimaryIndexMessageName : cursor_.active_index_name_});
  }

  void Remove(std::int32_t slot, const std::vector<std::uint8_t>& image) {
    cursor_.RemoveRecordForRebuild(slot, image, built_);
    removed_.push_back({slot, image});
  }

  void End(bool completed) {
    TDataTable& table = *cursor_.table_;
    // The data file's deletions stay either way: they are written before the index file may
    // be put back.
    cursor_.FlushBuffers(true, false, true, true, false);
    if (completed) {
      table.EndIndexBackup(*cursor_.directory_, false, true);
    } else {
      table.EndIndexBackup(*cursor_.directory_, true, true);
      cursor_.ReloadTableState(false, true, true);
      ForgetRemovedKeys();
      cursor_.FlushBuffers(true, false, true, true, false);
    }
    const std::int32_t count = table.IndexFile().GetIndexCount();
    cursor_.SelectIndex(remembered_ == TDataCursor::kNoIndex || remembered_ > count ? 0
                                                                                   : remembered_);
    cursor_.SetToBegin();
  }

  void ForgetRemovedKeys() {
    if (removed_.empty()) return;
    TIndexFile& index_file = cursor_.table_->IndexFile();
    std::vector<std::uint8_t> key;
    for (const TKeyLayout& layout : cursor_.IndexLayouts()) {
      TIndexTree tree(index_file, layout);
      for (const TRemovedRecord& record : removed_) {
        key.assign(static_cast<std::size_t>(layout.KeySize()), 0);
        layout.BuildKey(record.Image, key);
        tree.DeleteKey(key.data());
      }
    }
  }

  TDataCursor& cursor_;
  const bool drop_duplicates_;
  std::int32_t remembered_ = TDataCursor::kNoIndex;
  std::int32_t built_ = 0;
  std::vector<TRemovedRecord> removed_;
};

void TDataCursor::AddPrimaryIndex(TIndexDescriptor definition, bool drop_duplicates) {
  TIndexBuild::CheckChange(*this);
  if (remote_) return RemoteAddIndex(REQUEST_ADDPRIMARYINDEX, definition, drop_duplicates);
  TIndexBuild(*this, drop_duplicates).Run(definition, true);
}

void TDataCursor::AddSecondaryIndex(TIndexDescriptor definition, bool drop_duplicates) {
  TIndexBuild::CheckChange(*this);
  if (remote_) return RemoteAddIndex(REQUEST_ADDSECONDARYINDEX, definition, drop_duplicates);
  TIndexBuild(*this, drop_duplicates).Run(definition, false);
}

void TDataCursor::RemoveRecordForRebuild(std::int32_t slot, std::span<const std::uint8_t> record,
                                         std::int32_t built_index) {
  RemoveStoredRecord(slot, record, built_index);
}

void TDataCursor::DeleteIndex(const std::string& name) {
  TIndexBuild::CheckChange(*this);
  if (remote_) return RemoteDeleteIndex(&name);
  TIndexFile& index_file = table_->IndexFile();
  const std::string wanted = TrimBlanks(name);
  std::int32_t found = -1;
  for (std::int32_t index = 0; index <= index_file.GetIndexCount() && found < 0; ++index) {
    if (CompareIgnoreCase(TrimBlanks(index_file.GetIndexDescriptor(index).Name), wanted) == 0) {
      found = index;
    }
  }
  if (found < 0) {
    GetSession().DataEngine().RaiseError(LEDRA_INVALIDINDEXNAME,
                                         {.DatabaseName = directory_->GetPath(),
                                          .TableName = GetTableName(),
                                          .IndexName = name});
  }
  DropIndex(found, true);
  FlushBuffers(true, false, true, true, false);
  SelectIndex(0);
  SetToBegin();
}

void TDataCursor::DeleteAllIndexes() {
  TIndexBuild::CheckChange(*this);
  if (remote_) return RemoteDeleteIndex(nullptr);
  for (std::int32_t index = table_->IndexFile().GetIndexCount(); index >= 0; --index) {
    DropIndex(index, true);
  }
  FlushBuffers(true, false, true, true, false);
  SelectIndex(0);
  SetToBegin();
}

void TDataCursor::DropIndex(std::int32_t index_number, bool rebuild) {
  TIndexFile& index_file = table_->IndexFile();
  const bool user_primary = index_number == 0 && !index_file.HasDefaultPrimaryIndex();
  const std::int32_t previous = active_index_;
  if (index_number != 0 || user_primary) {
    SelectIndex(index_number);
    TIndexTree(index_file, *key_layout_).FreeAllPages();
    index_file.DeleteIndex(index_number, index_number != 0);
  }
  if (user_primary && rebuild) RebuildPrimaryKeys();
  // The cursor's copy is made again from the definitions as they now are: the secondary
  // indexes above a dropped one moved down by one.
  std::int32_t select = previous;
  if (previous == index_number) {
    select = 0;
  } else if (index_number != 0 && previous != kTextIndexEntry && previous != kNoIndex &&
             previous > index_number) {
    select = previous - 1;
  }
  if (select != kNoIndex) SelectIndex(select);
}

void TDataCursor::RebuildPrimaryKeys() {
  TIndexFile& index_file = table_->IndexFile();
  TDataFile& data_file = table_->DataFile();
  const std::int32_t saved_index = active_index_;
  SelectIndex(0);
  TIndexTree tree(index_file, *key_layout_);
  std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
  std::int32_t records = 0;
  data_file.State().SetRecordCount(0);
  for (std::int32_t slot = 1; slot <= data_file.GetLastBufferNumber(); ++slot) {
    const TRecordHandle record(data_file, slot);
    if (!IsLiveRecord(record->GetRecordStatus())) continue;
    ++records;
    key_layout_->BuildKey(record.Bytes(), key);
    tree.InsertKey(key.data(), slot);
  }
  data_file.State().SetRecordCount(records);
  if (saved_index != kNoIndex && saved_index <= index_file.GetIndexCount()) {
    SelectIndex(saved_index);
  }
}

}  // namespace dbe
