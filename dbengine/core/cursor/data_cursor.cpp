#include "dbengine/core/cursor/data_cursor.h"

#include <exception>

#include "dbengine/core/cursor/linked_result.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/base/locale_string_list.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/text_index_words.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

TDataCursor::TDataCursor(TDataDirectory& directory) : directory_(&directory) {
  if (directory.Session().IsRemote()) CreateRemoteCursor();
  directory_->AddCursor(this);
}

TDataCursor::~TDataCursor() {
  ComponentAttachment.reset();
  try {
    CloseCursor(true);
  } catch (const std::exception&) {
    // A destructor cannot report; the directory frees the table state when it goes.
  }
  FreeRemoteCursor();
  if (directory_ != nullptr) directory_->RemoveCursor(this);
}

TDataSession& TDataCursor::GetSession() const { return directory_->Session(); }

std::int32_t TDataCursor::GetProgressStep() const { return GetSession().GetProgressStepPercent(); }

// --- Names ------------------------------------------------------------------------------------

void TDataCursor::SetTableName(const std::string& name) {
  if (Active()) RaiseError(LEDRA_TABLEOPEN);
  const std::string& extension = GetSession().DataEngine().DataExtension;
  table_name_ = ExtractFileBaseName(name, extension).substr(0, TDataTable::kMaxNameLength);
}

std::string TDataCursor::GetTableName() const {
  return display_name_.empty() ? table_name_ : display_name_;
}

void TDataCursor::RaiseError(TErrorCode code, const std::string& context) const {
  if (code == 0) return;
  std::string database;
  if (directory_ != nullptr) database = directory_->GetPath();
  GetSession().DataEngine().RaiseError(
      code, {.DatabaseName = database, .TableName = GetTableName(), .FieldName = context});
}

// --- Life cycle -------------------------------------------------------------------------------

void TDataCursor::Open(const std::string& table_name, bool exclusive) {
  if (Active()) return;
  SetTableName(table_name);
  Exclusive = exclusive;
  OpenCursor();
}

void TDataCursor::OpenCursor() {
  if (Active() || directory_ == nullptr) return;
  if (remote_) return OpenRemoteCursor();
  fields_.FreeFieldDefs();
  const bool check_headers = !OpeningForRepair && !OpeningForAlter;
  table_ = &directory_->OpenTable(table_name_, display_name_, Exclusive, TemporaryTable, nullptr,
                                  nullptr, false, check_headers);
  OpenOnTable();
}

void TDataCursor::OpenOnTable() {
  try {
    if (table_->ReadOnly) ReadOnly = true;
    const TDataFileHeader& state = table_->DataFile().State();
    locale_ = state.Header().LocaleId;
    sort_table_ = GetSession().DataEngine().Locales().GetLocaleSortTable(locale_);
    StoreChangeCounts();
    fields_.BuildFieldList(state.Fields(), state.Header().RecordSize, !ResultSetRecords, table_name_,
                  directory_->GetPath());
    current_record_.assign(static_cast<std::size_t>(fields_.RecordSize()), 0);
    // A repair finds the remade index file empty, or the keys in an older order, and rebuilds
    // the indexes itself.
    if (table_->IndexRebuilt && !OpeningForRepair) {
      RebuildIndexFileMadeAnew();
    } else if (KeysInOlderOrder() && !OpeningForRepair) {
      BringKeysToCurrentOrder();
    }
    if (!OpeningForRepair) SetIndexNumber(0);
  } catch (...) {
    CloseCursor(true);
    throw;
  }
}

void TDataCursor::CloseCursor(bool release) {
  if (!Active()) return;
  // The table is released whatever fails on the way: a cursor that kept it would lock every
  // later user out. The first failure is passed on once the table is released.
  std::exception_ptr failure;
  const auto attempt = [&failure](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  attempt([this] { FreeLinkedCursor(); });
  if (remote_) {
    // Changed parameters go to the server while its cursor is still open there.
    attempt([this] { StoreTextIndexParams(); });
    CloseRemoteCursor();
  }
  attempt([this] {
    if (edit_lock_slot_ != 0) CancelRecord();  // an edit left open ends with the cursor
  });
  blob_buffers_.clear();
  // A temporary table its last user closes goes with its files, and its buffers unwritten: a
  // store would write into what is dropped.
  const bool files_go = !remote_ && table_->Temporary && table_->Exclusive &&
                        table_->OpenCount == 1 && !table_->InTransaction;
  if (!remote_ && !files_go) attempt([this] { StoreTextIndexParams(); });
  text_params_.reset();
  text_params_changed_ = false;
  TDataTable& table = *table_;
  DropDeferredRecord();
  deferred_failure_ = nullptr;
  if (batch_holds_read_lock_) table.EndRead();
  batch_holds_read_lock_ = false;
  read_batches_ = 0;
  filter_hooks_.reset();
  navigator_.reset();
  natural_.reset();
  key_layout_.reset();
  index_layouts_.clear();  // made from this table's definitions, kept under its version
  active_index_ = kNoIndex;
  active_index_name_.clear();
  current_record_.clear();
  table_ = nullptr;
  locale_ = 0;
  sort_table_ = {};
  fields_.FreeFieldDefs();
  callbacks_ = {};
  change_counts_ = {};
  // Every cursor of this layer is counted; the release flag matters to statement cursors.
  static_cast<void>(release);
  if (directory_ != nullptr) {
    attempt([this, &table] { directory_->ReleaseTable(table, false, false, nullptr, nullptr); });
  }
  if (failure) std::rethrow_exception(failure);
}

void TDataCursor::LoadTextIndexParams() {
  if (text_params_ || !Active()) return;
  if (remote_) return RemoteLoadTextIndexParams();
  const bool owed = text_params_changed_;
  ReadTextIndexParams();
  text_params_changed_ = owed;
}

void TDataCursor::ReadTextIndexParams() {
  text_params_ = dbe::ReadTextIndexParams(table_->IndexFile());
  if (!text_params_) text_params_ = DefaultTextIndexParams(locale_);
  text_params_changed_ = false;
}

const TTextIndexParams& TDataCursor::GetTextIndexParams() {
  LoadTextIndexParams();
  if (!text_params_) RaiseError(LEDRA_TABLEOPEN);  // closed: there is no table to read
  return *text_params_;
}

void TDataCursor::SetTextIndexParams(const TTextIndexParams& params) {
  text_params_ = params;
  text_params_changed_ = true;
}

void TDataCursor::StoreTextIndexParams() {
  if (!Active() || !text_params_changed_) return;
  if (remote_) {
    if (text_params_) RemoteStoreTextIndexParams();
    return;
  }
  LoadTextIndexParams();
  dbe::WriteTextIndexParams(table_->IndexFile(), *text_params_);
  text_params_changed_ = false;
  // A temporary table is exclusive to this process, which reads it through these buffers.
  if (!table_->Temporary) table_->FlushBuffers(false, false, true, false, false);
}

void TDataCursor::DetachDirectory() {
  // The table goes with the directory: a put-off record read is dropped, not completed.
  deferred_slot_ = 0;
  deferred_failure_ = nullptr;
  navigator_.reset();
  natural_.reset();
  key_layout_.reset();
  index_layouts_.clear();  // made from this table's definitions, kept under its version
  active_index_ = kNoIndex;
  table_ = nullptr;
  fields_.FreeFieldDefs();
  callbacks_ = {};
  directory_ = nullptr;
}

// --- Callbacks --------------------------------------------------------------------------------

void TDataCursor::SetStepProgressCallback(void* user_data, TStepProgressCallback callback) {
  callbacks_.StepProgress = {callback, user_data};
}
void TDataCursor::SetLogCallback(void* user_data, TLogCallback callback) {
  callbacks_.Log = {callback, user_data};
}
void TDataCursor::SetProgressCallback(void* user_data, TProgressCallback callback) {
  callbacks_.Progress = {callback, user_data};
}
void TDataCursor::SetDataLostCallback(void* user_data, TDataLostCallback callback) {
  callbacks_.DataLost = {callback, user_data};
}

void TDataCursor::DoStepProgress(const std::string& text, std::int32_t percent) const {
  if (callbacks_.StepProgress) callbacks_.StepProgress.Function(callbacks_.StepProgress.UserData, text, percent);
}
void TDataCursor::DoLog(const std::string& line) const {
  if (callbacks_.Log) callbacks_.Log.Function(callbacks_.Log.UserData, line);
}
void TDataCursor::DoProgress(std::int32_t percent) const {
  if (callbacks_.Progress) callbacks_.Progress.Function(callbacks_.Progress.UserData, percent);
}
void TDataCursor::DoDataLost(std::int32_t cause, const std::string& context, bool& keep_going,
                             bool& stop_asking) const {
  if (callbacks_.DataLost) {
    callbacks_.DataLost.Function(callbacks_.DataLost.UserData, cause, context, keep_going,
                                 stop_asking);
  }
}

}  // namespace dbe
